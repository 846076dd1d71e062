#pragma once

// Makes libsodium ready (once); throws Exception when it cannot start.
void EnsureSodium();
