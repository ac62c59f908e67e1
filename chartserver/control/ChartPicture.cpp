// Chart control: the chart as a picture — offscreen images, files (PNG, JPEG, BMP,
// SVG, PDF; written whole or not at all), printing and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "chartserver/control/ChartImpl.h"

namespace kyd::chartctl {

namespace {

QSize pictureSize(const QWidget* w, const QSize& asked) {
    if (asked.isValid() && !asked.isEmpty()) return asked;
    if (w->width() >= 50 && w->height() >= 50) return w->size();
    return QSize(800, 600);
}

const char* imageFormatName(PictureFormat f) {
    switch (f) {
        case PictureFormat::Png:
            return "PNG";
        case PictureFormat::Jpeg:
            return "JPEG";
        case PictureFormat::Bmp:
            return "BMP";
        default:
            return nullptr;
    }
}

}  // namespace

QImage ChartControl::renderToImage(const QSize& size) {
    const QSize s = pictureSize(this, size);
    QImage image(s, QImage::Format_ARGB32_Premultiplied);
    image.fill(d_->background);
    QCPPainter painter(&image);
    d_->drawTo(&painter, s);
    painter.end();
    return image;
}

void ChartControl::renderToImage(QImage& image) {
    if (image.isNull()) return;
    image.fill(d_->background);
    QCPPainter painter(&image);
    d_->drawTo(&painter, image.size());
}

void ChartControl::renderTo(QPainter* painter, const QRect& target) {
    if (!painter || !painter->isActive() || target.isEmpty()) return;
    // Drawn at the target's size into a picture, played back into the painter.
    QPicture picture;
    QCPPainter recorder(&picture);
    recorder.setMode(QCPPainter::pmVectorized);
    d_->drawTo(&recorder, target.size());
    recorder.end();
    painter->save();
    painter->translate(target.topLeft());
    picture.play(painter);
    painter->restore();
}

bool ChartControl::exportPicture(const QString& path, PictureFormat format, const QSize& size,
                                 int quality) {
    d_->lastError.clear();
    if (format == PictureFormat::Auto) format = pictureFormatFromPath(path);
    if (format == PictureFormat::Auto) {
        d_->lastError = tr("Unknown picture format: %1").arg(path);
        return false;
    }
    const QSize s = pictureSize(this, size);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        d_->lastError = tr("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    bool ok = false;
    if (const char* name = imageFormatName(format)) {
        QImage image = renderToImage(s);
        if (format != PictureFormat::Png) image = image.convertToFormat(QImage::Format_RGB32);
        ok = image.save(&file, name, quality);
    } else if (format == PictureFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(s);
        svg.setViewBox(QRect(QPoint(0, 0), s));
        svg.setTitle(d_->headerLines.join(QLatin1Char(' ')));
        svg.setResolution(96);
        QCPPainter painter;
        if (painter.begin(&svg)) {
            painter.setMode(QCPPainter::pmVectorized);
            painter.fillRect(QRect(QPoint(0, 0), s), d_->background);
            // The SVG engine ignores clipping: cover what the series drew beyond the axes.
            d_->mask->active = true;
            d_->mask->color = d_->background;
            d_->drawTo(&painter, s);
            d_->mask->active = false;
            ok = painter.end();
        }
    } else if (format == PictureFormat::Pdf) {
        QPdfWriter pdf(&file);
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(s.width() * 72.0 / 96.0, s.height() * 72.0 / 96.0),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(d_->headerLines.join(QLatin1Char(' ')));
        pdf.setCreator(QStringLiteral("Kyd_View"));
        QCPPainter painter;
        if (painter.begin(&pdf)) {
            painter.setMode(QCPPainter::pmVectorized);
            d_->drawTo(&painter, s);
            ok = painter.end();
        }
    }
    if (!ok || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        d_->lastError = tr("Cannot write %1").arg(path);
        return false;
    }
    if (!file.commit()) {
        d_->lastError = tr("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString ChartControl::lastError() const { return d_->lastError; }

bool ChartControl::print(QPrinter* printer) {
    d_->lastError.clear();
    if (!printer) return false;
    QCPPainter painter;
    if (!painter.begin(printer)) {
        d_->lastError = tr("The printer could not be started");
        return false;
    }
    painter.setMode(QCPPainter::pmVectorized);
    const QSize s = pictureSize(this, {});
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const double scale = std::min(page.width() / s.width(), page.height() / s.height());
    painter.translate((page.width() - s.width() * scale) / 2,
                      (page.height() - s.height() * scale) / 2);
    painter.scale(scale, scale);
    d_->drawTo(&painter, s);
    return painter.end();
}

bool ChartControl::showPrintDialog() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print chart"));
    if (dialog.exec() != QDialog::Accepted) return false;
    return print(&printer);
}

void ChartControl::addExportFormat(const QString& filter, const QString& suffix,
                                   std::function<bool(const QString&)> writer) {
    d_->exportFormats.push_back({filter, suffix, std::move(writer)});
}

bool ChartControl::showExportDialog() {
    struct Entry {
        QString filter, suffix;
        PictureFormat format;
        const ExportFormat* extra;
    };
    std::vector<Entry> entries = {
        {tr("PNG picture (*.png)"), QStringLiteral("png"), PictureFormat::Png, nullptr},
        {tr("JPEG picture (*.jpg *.jpeg)"), QStringLiteral("jpg"), PictureFormat::Jpeg, nullptr},
        {tr("Bitmap picture (*.bmp)"), QStringLiteral("bmp"), PictureFormat::Bmp, nullptr},
        {tr("SVG drawing (*.svg)"), QStringLiteral("svg"), PictureFormat::Svg, nullptr},
        {tr("PDF document (*.pdf)"), QStringLiteral("pdf"), PictureFormat::Pdf, nullptr},
    };
    for (const auto& f : d_->exportFormats)
        entries.push_back({f.filter, f.suffix, PictureFormat::Auto, &f});
    QStringList filters;
    for (const auto& e : entries) filters << e.filter;
    QString selected = filters.first();
    QString path = QFileDialog::getSaveFileName(this, tr("Export chart"), QString(),
                                                filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty()) return false;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.filter == selected; });
    const Entry& entry = it != entries.end() ? *it : entries.front();
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + entry.suffix;
    if (entry.extra) return entry.extra->writer && entry.extra->writer(path);
    return exportPicture(path, entry.format);
}

void ChartControl::copyToClipboard(const QSize& size) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(renderToImage(size));
}

}  // namespace kyd::chartctl
