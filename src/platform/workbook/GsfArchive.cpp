/*
 * Lets the readers open the streams of an OLE2 compound file or a zip package held in memory, and
 * builds a one-stream compound file for the writer. OpenCompoundFile and OpenZip set libgsf up
 * once, wrap the caller's bytes in a memory input and parse the container's root. Child walks a
 * slash-separated path down from that root by case-insensitive name. Open and Read then turn the
 * stream it finds into a size-capped QIODevice or a whole QByteArray. Every GObject handle is
 * owned by a unique_ptr whose deleter unrefs it, and the archive keeps the bytes alive as long as
 * the memory input reads them.
 */
#include "GsfArchive.h"

#include "platform/text/Exception.h"

#include <gsf/gsf.h>

#include <mutex>

// The deleter of every GObject handle here. unique_ptr calls it only on a non-null pointer, so a
// failed libgsf constructor can be wrapped without a check.
void TGObjectUnref::operator()(void* object) const { g_object_unref(object); }

namespace {

using TGsfOutputPtr = std::unique_ptr<GsfOutput, TGObjectUnref>;
using TGsfOutfilePtr = std::unique_ptr<GsfOutfile, TGObjectUnref>;

// Releases the GError a failed open reports; its message is never read, only freed.
struct TGErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using TGErrorPtr = std::unique_ptr<GError, TGErrorFree>;

// gsf_init must run before any libgsf object is made, and call_once runs it a single time even
// when several threads open archives at once.
void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Reads a libgsf stream for QXmlStreamReader and friends, failing once the
// stream passes its limit instead of going on inflating a zip bomb.
class TGsfInputDevice : public QIODevice {
public:
    // Takes ownership of the stream. maxBytes caps the total this device hands out over its whole
    // life, not the size of one read.
    TGsfInputDevice(TGsfInputPtr input, qint64 maxBytes) : input_(std::move(input)), maxBytes_(maxBytes)
    {
        // Unbuffered: QIODevice's own buffer made QXmlStreamReader see a
        // premature end between chunks.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // There is no seek or known size to offer, so the XML reader must consume the device front to
    // back.
    bool isSequential() const override { return true; }
    // Nothing more once failed, so that readers see the end instead of waiting.
    qint64 bytesAvailable() const override
    {
        // libgsf's remaining byte count plus whatever QIODevice itself still holds; after a
        // failure only the latter is reported.
        return (failed_ ? 0 : gsf_input_remaining(input_.get())) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 remaining = gsf_input_remaining(input_.get());
        // A drained stream and an earlier failure both give -1, and every later call gives it
        // again.
        if (failed_ || remaining <= 0)
            return -1;
        // The limit is checked before reading, so it fails on the call after the one that reached
        // it. With maxBytes 100, a first 4096-byte request gets 100 bytes and the second sets the
        // error. A stream of exactly maxBytes ends normally, because the remaining check above
        // comes first.
        if (read_ >= maxBytes_) {
            setErrorString(QStringLiteral("stream exceeds %1 bytes").arg(maxBytes_));
            failed_ = true;
            return -1;
        }
        // Never more than the caller's buffer, the stream's rest or the budget left, so read_
        // cannot pass maxBytes_.
        const qint64 count = std::min({maxSize, remaining, maxBytes_ - read_});
        // gsf_input_read gives null when the bytes cannot be produced, and the device then stays
        // failed.
        if (!gsf_input_read(input_.get(), size_t(count), reinterpret_cast<guint8*>(data))) {
            setErrorString(QStringLiteral("damaged stream"));
            failed_ = true;
            return -1;
        }
        read_ += count;
        return count;
    }
    // Read-only: every write fails.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    TGsfInputPtr input_;
    qint64 maxBytes_;
    // Bytes handed out so far, measured against maxBytes_.
    qint64 read_ = 0;
    // Set by the first error and never cleared, so bytesAvailable and readData report the end from
    // then on.
    bool failed_ = false;
};

}  // namespace

// Private: only the two factories build an archive, and only after the root has parsed.
TGsfArchive::TGsfArchive(QByteArray bytes, TGsfInputPtr source, TGsfInfilePtr root)
    : bytes_(std::move(bytes)), source_(std::move(source)), root_(std::move(root))
{
}

std::unique_ptr<TGsfArchive> TGsfArchive::OpenCompoundFile(const QByteArray& bytes)
{
    InitGsf();
    // FALSE means the input reads the buffer in place without freeing it. It stays valid because
    // the constructor stores bytes in bytes_, which refers to the same buffer.
    TGsfInputPtr source(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), bytes.size(), FALSE));
    GError* rawError = nullptr;
    TGsfInfilePtr root(gsf_infile_msole_new(source.get(), &rawError));
    // Wrapped at once so the error is freed on both paths.
    TGErrorPtr error(rawError);
    // Not a compound file, or a damaged one: the caller gets nullptr, and source is unreffed as it
    // leaves scope.
    if (!root)
        return nullptr;
    // Built with new because the constructor is private to make_unique.
    return std::unique_ptr<TGsfArchive>(new TGsfArchive(bytes, std::move(source), std::move(root)));
}

std::unique_ptr<TGsfArchive> TGsfArchive::OpenZip(const QByteArray& bytes)
{
    InitGsf();
    TGsfInputPtr source(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), bytes.size(), FALSE));
    GError* rawError = nullptr;
    // Only the parser differs from OpenCompoundFile.
    TGsfInfilePtr root(gsf_infile_zip_new(source.get(), &rawError));
    TGErrorPtr error(rawError);
    if (!root)
        return nullptr;
    return std::unique_ptr<TGsfArchive>(new TGsfArchive(bytes, std::move(source), std::move(root)));
}

// Walks the path one name at a time from the root, scanning each folder's children for a
// case-insensitive match. For example, "xl/workbook.xml" finds "xl" under the root and then
// "workbook.xml" inside it. Returns null for a missing step, for a step through a non-folder, or
// for a path that ends on a folder.
TGsfInputPtr TGsfArchive::Child(const QString& path) const
{
    TGsfInputPtr current;  // null: the root
    // SkipEmptyParts makes leading, trailing and doubled slashes harmless. An empty path takes no
    // step and so returns null below.
    for (const QString& name : path.split(u'/', Qt::SkipEmptyParts)) {
        // After the first step, the walk can descend only into a child that is itself an infile.
        GsfInfile* folder = current ? (GSF_IS_INFILE(current.get()) ? GSF_INFILE(current.get()) : nullptr)
                                    : root_.get();
        if (!folder)
            return nullptr;
        TGsfInputPtr next;
        const int count = gsf_infile_num_children(folder);
        // Stops at the first match, so among names that differ only in case the lowest index wins.
        for (int i = 0; i < count && !next; ++i) {
            const char* childName = gsf_infile_name_by_index(folder, i);
            if (childName && QString::fromUtf8(childName).compare(name, Qt::CaseInsensitive) == 0)
                next.reset(gsf_infile_child_by_index(folder, i));
        }
        if (!next)
            return nullptr;
        // The previous level's reference is released here.
        current = std::move(next);
    }
    // A folder is no stream.
    if (!current || (GSF_IS_INFILE(current.get()) && gsf_infile_num_children(GSF_INFILE(current.get())) > 0))
        return nullptr;
    return current;
}

// Unlike Read, nothing is checked up front; the device enforces maxBytes as it is read.
std::unique_ptr<QIODevice> TGsfArchive::Open(const QString& path, qint64 maxBytes) const
{
    TGsfInputPtr child = Child(path);
    if (!child)
        return nullptr;
    return std::make_unique<TGsfInputDevice>(std::move(child), maxBytes);
}

// The size libgsf declares is checked before allocating, so an oversized stream costs no memory,
// and a negative size counts as unreadable.
std::optional<QByteArray> TGsfArchive::Read(const QString& path, qint64 maxBytes) const
{
    const TGsfInputPtr child = Child(path);
    if (!child)
        return std::nullopt;
    const gsf_off_t size = gsf_input_size(child.get());
    if (size < 0 || size > maxBytes)
        return std::nullopt;
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    // A failed read gives nullopt, never a partly filled array. An empty stream skips the read and
    // yields an empty array.
    if (size > 0 && !gsf_input_read(child.get(), size_t(size), reinterpret_cast<guint8*>(bytes.data())))
        return std::nullopt;
    return bytes;
}

// Writes an OLE2 compound file in memory holding a single stream named streamName, and returns the
// file's bytes. Throws Exception when libgsf fails at any step.
QByteArray CompoundFileWith(const char* streamName, const QByteArray& stream)
{
    InitGsf();
    const TGsfOutputPtr memory(gsf_output_memory_new());
    const TGsfOutfilePtr compound(gsf_outfile_msole_new(memory.get()));
    bool written = false;
    if (compound) {
        // FALSE makes the child a stream rather than a storage.
        const TGsfOutputPtr child(gsf_outfile_new_child(compound.get(), streamName, FALSE));
        written = child
                  && gsf_output_write(child.get(), size_t(stream.size()),
                                      reinterpret_cast<const guint8*>(stream.constData()))
                  && gsf_output_close(child.get());
        // The container is closed even when the child failed. Its close comes first in the && so
        // that short-circuiting cannot skip it.
        written = gsf_output_close(GSF_OUTPUT(compound.get())) && written;
    }
    // A null outfile also ends here, since written stays false.
    if (!written)
        throw Exception(QStringLiteral("Excel dosyasının içeriği oluşturulamadı"));
    // The bytes are copied into the QByteArray before memory is unreffed at the end of the scope.
    const auto* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(gsf_output_size(memory.get())));
}
