#pragma once

#include "PreparedPage.h"

#include <QPainter>
#include <QStringList>

#include <optional>

class QPagedPaintDevice;

// Where prepared pages go, one at a time.
class TfrxPageSink {
public:
    virtual ~TfrxPageSink() = default;
    virtual void AddPage(TfrxPreparedPage&& page) = 0;
    // After the last page.
    virtual void Finish() {}
};

// Counts the pages and forgets them (the pass that finds TotalPages#).
class TfrxPageCounter : public TfrxPageSink {
public:
    void AddPage(TfrxPreparedPage&&) override { ++count_; }
    int Count() const { return count_; }

private:
    int count_ = 0;
};

// Keeps the pages for a preview: display lists only.
class TfrxPreparedPages : public TfrxPageSink {
public:
    void AddPage(TfrxPreparedPage&& page) override { pages_.push_back(std::move(page)); }
    const std::vector<TfrxPreparedPage>& Pages() const { return pages_; }
    void Clear() { pages_.clear(); }
    void Assign(std::vector<TfrxPreparedPage>&& pages) { pages_ = std::move(pages); }

private:
    std::vector<TfrxPreparedPage> pages_;
};

// Paints each page on a paged device (a printer, or a QPdfWriter) as it comes.
class TfrxDeviceSink : public TfrxPageSink {
public:
    explicit TfrxDeviceSink(QPagedPaintDevice& device) : device_(device) {}
    void AddPage(TfrxPreparedPage&& page) override;
    void Finish() override;

private:
    QPagedPaintDevice& device_;
    QPainter painter_;
};

// Writes each page as a JPEG file: the file name as given for a single
// page, numbered "_1", "_2", ... before the extension when there are several.
class TfrxJpegSink : public TfrxPageSink {
public:
    TfrxJpegSink(const QString& fileName, int dpi) : fileName_(fileName), dpi_(dpi) {}
    void AddPage(TfrxPreparedPage&& page) override;
    void Finish() override;
    const QStringList& Files() const { return files_; }

private:
    void Write(const TfrxPreparedPage& page, const QString& fileName);
    QString Numbered(int number) const;

    QString fileName_;
    int dpi_;
    int count_ = 0;
    std::optional<TfrxPreparedPage> first_;  // until it is known whether more follow
    QStringList files_;
};
