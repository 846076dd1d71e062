// What LeakSanitizer must not count against a harness: memory that libraries
// keep or lose on their own, which no caller can free.
// - fontconfig, FreeType, HarfBuzz and Qt Gui keep their font caches to the
//   end of the process (Qt does not call FcFini);
// - libgsf 1.14.50 loses a directory entry (about 120 bytes) inside
//   gsf_infile_msole_new when a compound file's directory is damaged, and
//   returns NULL.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libgsf-1.so\n";
}
