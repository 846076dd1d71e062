#pragma once

#include "ReportObjects.h"

#include "platform/text/Exception.h"

#include <QByteArray>
#include <QStringList>

// A template file that cannot be read: not XML, not a report, or a value
// that is no number, colour or known name.
class ETemplateError : public Exception {
public:
    using Exception::Exception;
};

// The XML of template files ("*.fr3", docs/templates.md).
namespace TfrxTemplateFile {

// Elements and attributes it does not know are named in `warnings`, kept
// in the objects' Foreign and written back where they stood.
TfrxTemplate Read(const QByteArray& xml, QStringList& warnings);
QByteArray Write(const TfrxTemplate& report);

// Objects of a band as an XML fragment (<Objects>), the form they are
// copied and pasted in.
std::vector<std::unique_ptr<TfrxView>> ReadObjects(const QByteArray& xml, QStringList& warnings);
QByteArray WriteObjects(const std::vector<const TfrxView*>& objects);

}  // namespace TfrxTemplateFile
