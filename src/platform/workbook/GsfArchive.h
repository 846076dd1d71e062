#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>
#include <optional>

// The containers of Excel files through libgsf: the compound file (OLE2) of
// .xls files and the zip package of .xlsx files. libgsf's GObject handles
// live in unique_ptrs here and nowhere else.

struct _GsfInput;
struct _GsfInfile;

struct TGObjectUnref {
    void operator()(void* object) const;
};
using TGsfInputPtr = std::unique_ptr<_GsfInput, TGObjectUnref>;
using TGsfInfilePtr = std::unique_ptr<_GsfInfile, TGObjectUnref>;

class TGsfArchive {
public:
    // nullptr when the bytes are no such container.
    static std::unique_ptr<TGsfArchive> OpenCompoundFile(const QByteArray& bytes);
    static std::unique_ptr<TGsfArchive> OpenZip(const QByteArray& bytes);

    // A stream or part by its path ("Workbook", "xl/workbook.xml"), names
    // compared without case; nullptr when absent or a folder.
    std::unique_ptr<QIODevice> Open(const QString& path, qint64 maxBytes) const;
    // The whole stream; nullopt when absent, unreadable or over maxBytes.
    std::optional<QByteArray> Read(const QString& path, qint64 maxBytes) const;

private:
    TGsfArchive(QByteArray bytes, TGsfInputPtr source, TGsfInfilePtr root);
    TGsfInputPtr Child(const QString& path) const;

    QByteArray bytes_;  // the memory input reads it in place
    TGsfInputPtr source_;
    TGsfInfilePtr root_;
};

// A compound file holding one stream.
QByteArray CompoundFileWith(const char* streamName, const QByteArray& stream);
