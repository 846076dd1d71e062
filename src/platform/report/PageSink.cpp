/*
 * Paints prepared pages onto a paged device through one painter kept open across pages, or renders
 * each page to a white JPEG. The JPEG sink holds back the first page until a second arrives or
 * Finish runs, which decides between the plain and the numbered file name.
 */
#include "PageSink.h"

#include "platform/text/Exception.h"

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>

void TfrxDeviceSink::AddPage(TfrxPreparedPage&& page)
{
    // Each page sets its own size before it is painted, so pages of mixed sizes come out each at
    // its own size.
    const QPageLayout layout(QPageSize(page.Size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
    device_.setPageLayout(layout);
    if (!painter_.isActive()) {
        if (!painter_.begin(&device_))
            throw EFileError(QStringLiteral("Rapor yazdırılamıyor: çıktı (dosya ya da yazıcı) açılamadı"));
    } else {
        device_.newPage();
    }
    TfrxPagePainter::Paint(page, painter_, device_.logicalDpiX() / 25.4);
}

void TfrxDeviceSink::Finish()
{
    if (painter_.isActive())
        painter_.end();
}

void TfrxJpegSink::AddPage(TfrxPreparedPage&& page)
{
    ++count_;
    // With two pages, the first is written as name_1 when the second arrives, then the second as
    // name_2; with one page, Finish writes it under the given name.
    if (count_ == 1) {
        first_ = std::move(page);
        return;
    }
    if (first_) {
        Write(*first_, Numbered(1));
        first_.reset();
    }
    Write(page, Numbered(count_));
}

void TfrxJpegSink::Finish()
{
    if (first_)
        Write(*first_, fileName_);
    first_.reset();
}

void TfrxJpegSink::Write(const TfrxPreparedPage& page, const QString& fileName)
{
    // Pixels per mm; at 96 dpi an A4 width of 210 mm becomes 210 × 96 / 25.4 ≈ 794 pixels.
    const double scale = dpi_ / 25.4;
    QImage image(qRound(page.Size.width() * scale), qRound(page.Size.height() * scale), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi_ / 0.0254));
    image.setDotsPerMeterY(qRound(dpi_ / 0.0254));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TfrxPagePainter::Paint(page, painter, scale);
    }
    if (!image.save(fileName, "JPEG", 90))
        throw EFileError(QStringLiteral("\"%1\" dosyası yazılamadı").arg(fileName));
    files_ << fileName;
}

QString TfrxJpegSink::Numbered(int number) const
{
    const QFileInfo info(fileName_);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // "/tmp/report.jpg" as page 2 gives "/tmp/report_2.jpg"; completeBaseName keeps earlier dots,
    // so "a.b.jpg" gives "a.b_2.jpg".
    return info.path() + u'/' + info.completeBaseName() + u'_' + QString::number(number) + suffix;
}
