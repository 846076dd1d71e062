/*
 * Builds test workbooks in memory. ZipOf packs named parts into a deflated zip held in a libgsf
 * memory output. XlsxOf assembles the minimal set of .xlsx parts and relationships around the
 * caller's XML fragments and hands them to ZipOf. TBiffBytes appends little-endian integers,
 * doubles and length-prefixed records to one growing byte array, and every one of its methods
 * returns the same object, so calls chain in the order the bytes are to appear.
 */
#include "TestFiles.h"

#include "platform/workbook/GsfArchive.h"

#include <gsf/gsf.h>

#include <cstring>
#include <stdexcept>

QByteArray ZipOf(const std::vector<std::pair<QString, QByteArray>>& parts)
{
    const std::unique_ptr<GsfOutput, TGObjectUnref> memory(gsf_output_memory_new());
    GError* error = nullptr;
    const std::unique_ptr<GsfOutfile, TGObjectUnref> zip(gsf_outfile_zip_new(memory.get(), &error));
    if (!zip)
        throw std::runtime_error("cannot make a zip archive");
    for (const auto& [path, bytes] : parts) {
        // Folders are children of their own in libgsf's zip writer.
        GsfOutfile* folder = zip.get();
        std::vector<std::unique_ptr<GsfOutput, TGObjectUnref>> folders;
        const QStringList names = path.split(u'/');
        // Every path component but the last becomes a nested folder: for
        // "xl/worksheets/sheet1.xml" that is xl, then worksheets inside it, and the file goes into
        // worksheets.
        for (qsizetype i = 0; i + 1 < names.size(); ++i) {
            folders.emplace_back(gsf_outfile_new_child(folder, names[i].toUtf8().constData(), TRUE));
            folder = GSF_OUTFILE(folders.back().get());
        }
        const std::unique_ptr<GsfOutput, TGObjectUnref> child(gsf_outfile_new_child_full(
            folder, names.last().toUtf8().constData(), FALSE, "compression-level", GSF_ZIP_DEFLATED, nullptr));
        gsf_output_write(child.get(), size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()));
        // The file is closed before its folders, and the folders innermost first, so each child is
        // finished before its parent.
        gsf_output_close(child.get());
        for (auto folderOutput = folders.rbegin(); folderOutput != folders.rend(); ++folderOutput)
            gsf_output_close(folderOutput->get());
    }
    // Closing the zip writes the archive's directory; the bytes are then copied out before the
    // memory output is released at the end of the function.
    gsf_output_close(GSF_OUTPUT(zip.get()));
    return QByteArray(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()))),
                      qsizetype(gsf_output_size(memory.get())));
}

QByteArray XlsxOf(const TXlsxParts& parts)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray packageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
    // rId1 always names the sheet; the shared strings and the styles take rId2 and rId3, and their
    // parts are written, only when their fragments are non-empty.
    QByteArray workbookRels = "<Relationships xmlns=\"" + packageRelationships + "\">"
                              "<Relationship Id=\"rId1\" Type=\"" + relationships + "/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/>";
    std::vector<std::pair<QString, QByteArray>> files;
    if (!parts.SharedStrings.isEmpty()) {
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + relationships + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        files.emplace_back("xl/sharedStrings.xml", "<sst xmlns=\"" + main + "\">" + parts.SharedStrings + "</sst>");
    }
    if (!parts.Styles.isEmpty()) {
        workbookRels += "<Relationship Id=\"rId3\" Type=\"" + relationships + "/styles\" Target=\"styles.xml\"/>";
        files.emplace_back("xl/styles.xml", "<styleSheet xmlns=\"" + main + "\">" + parts.Styles + "</styleSheet>");
    }
    files.emplace_back("_rels/.rels", "<Relationships xmlns=\"" + packageRelationships + "\"><Relationship Id=\"rId1\" Type=\""
                                          + relationships + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    files.emplace_back("xl/_rels/workbook.xml.rels", workbookRels + "</Relationships>");
    files.emplace_back("xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + relationships + "\">"
                                              + parts.WorkbookProperties
                                              + "<sheets><sheet name=\"Liste\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // A non-empty Sheet is used verbatim as the sheet part, and SheetData is then ignored.
    files.emplace_back("xl/worksheets/sheet1.xml",
                       !parts.Sheet.isEmpty() ? parts.Sheet
                                              : "<worksheet xmlns=\"" + main + "\"><sheetData>" + parts.SheetData
                                                    + "</sheetData></worksheet>");
    return ZipOf(files);
}

TBiffBytes& TBiffBytes::U8(int value)
{
    bytes_.append(char(value));
    return *this;
}
// Low byte first: 0x1234 becomes the bytes 0x34, 0x12.
TBiffBytes& TBiffBytes::U16(int value) { return U8(value & 0xFF).U8((value >> 8) & 0xFF); }
TBiffBytes& TBiffBytes::U32(quint32 value) { return U16(int(value & 0xFFFF)).U16(int(value >> 16)); }
TBiffBytes& TBiffBytes::F64(double value)
{
    quint64 bits;
    // The double's IEEE bits are copied whole and written as two 32-bit halves, low half first.
    std::memcpy(&bits, &value, sizeof bits);
    return U32(quint32(bits)).U32(quint32(bits >> 32));
}
TBiffBytes& TBiffBytes::Raw(const QByteArray& bytes)
{
    bytes_.append(bytes);
    return *this;
}
TBiffBytes& TBiffBytes::Record(int type, const TBiffBytes& body)
{
    // The record header is the type and the body's byte count, each as 16 bits, followed by the
    // body itself.
    return U16(type).U16(int(body.Bytes().size())).Raw(body.Bytes());
}
