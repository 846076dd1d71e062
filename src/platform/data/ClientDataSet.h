#pragma once

#include "DataSet.h"

#include <optional>

struct TDataPacket;
struct TPacketRow;

// The fields a client data set is created with.
class TFieldDefs {
public:
    using TFieldDef = TDataSet::TFieldDef;

    // A string needs its size in characters; names are unique regardless of case.
    void Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    // The names, types, sizes and required flags of another data set's fields.
    void Assign(const TDataSet& source);
    void Clear() { defs_.clear(); }

    int Count() const { return static_cast<int>(defs_.size()); }
    const std::vector<TFieldDef>& Items() const { return defs_; }
    void SetItems(std::vector<TFieldDef> defs) { defs_ = std::move(defs); }

private:
    std::vector<TFieldDef> defs_;
};

// How a client data set writes its string and memo fields.
enum class TPacketStrings {
    Ansi,     // Windows-1254 bytes, for an engine with an 8-bit character set
    Unicode,  // UTF-16, for an engine whose character set is Unicode
};

// Records held in memory alone, saved to and loaded from the binary data
// packets (".cds") other installations exchange students in.
class TClientDataSet : public TDataSet {
    Q_OBJECT

public:
    explicit TClientDataSet(QObject* owner = nullptr);

    TFieldDefs& FieldDefs() { return fieldDefs_; }
    const TFieldDefs& FieldDefs() const { return fieldDefs_; }

    // Opens an empty data set with the field definitions.
    void CreateDataSet();
    // Replaces the field definitions and records with a packet's and opens;
    // raises EDataPacketError (an EFileError) when the file is no packet.
    void LoadFromFile(const QString& fileName);
    // Opens with a packet's fields and no record: a window onto a packet read
    // record by record (TDataPacketStream), holding one record at a time.
    void OpenPacketHeader(const TDataPacket& header);
    // Makes a record of that packet the one record, with its values as
    // LoadFromFile gives them.
    void ShowPacketRow(TPacketRow&& row);
    // Posts a pending change, then writes every record; the file is replaced
    // only when the whole packet was written.
    void SaveToFile(const QString& fileName, TPacketStrings strings = TPacketStrings::Ansi);

protected:
    void InternalOpen(std::vector<TFieldDef>& fields, std::vector<QVariantList>& rows) override;
    void InternalPost(const QVariantList&, QVariantList&) override {}
    void InternalDelete(const QVariantList&) override {}

private:
    TFieldDefs fieldDefs_;
    // The records the next opening shows; none until a packet is created or loaded.
    std::optional<std::vector<QVariantList>> pending_;
};
