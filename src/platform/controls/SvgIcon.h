#pragma once

#include <QIcon>
#include <QString>

// An icon drawn from an SVG picture compiled into the program, at the size
// and pixel ratio it is shown, the same whatever icon theme the desktop has
// (or none); disabled, it is drawn faded.
QIcon SvgIcon(const QString& resource);

// The controls' own pictures (navigator arrows, record and page commands):
// ":/controls/icons/<name>.svg".
QIcon ControlIcon(const char* name);
