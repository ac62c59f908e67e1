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
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>

#include "chartserver/control/ChartImpl.h"

namespace kyd::chartctl {

namespace {

// Uses the asked size when it is valid and non-empty, then the widget's size when both sides are
// at least 50 px, and otherwise 800x600. For example, QSize() on a 30x400 widget gives 800x600.
QSize pictureSize(const QWidget* w, const QSize& asked) {
    if (asked.isValid() && !asked.isEmpty()) return asked;
    if (w->width() >= 50 && w->height() >= 50) return w->size();
    return QSize(800, 600);
}

// Null for formats that QImage does not write (SVG, PDF, Auto), which sends exportPicture to its
// vector branches.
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
    // Filled first, so areas the drawing leaves untouched show the background instead of
    // uninitialised pixels.
    image.fill(d_->background);
    QCPPainter painter(&image);
    d_->drawTo(&painter, s);
    painter.end();
    return image;
}

void ChartControl::renderToImage(QImage& image) {
    // A null image is left untouched; otherwise the chart is drawn at the image's own size.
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
    // Vector mode lets the recording be played back without tying it to one pixel grid.
    recorder.setMode(QCPPainter::pmVectorized);
    d_->drawTo(&recorder, target.size());
    recorder.end();
    // The picture is recorded from (0,0), and the translation moves it to the target's corner;
    // save and restore leave the caller's painter state as it was.
    painter->save();
    painter->translate(target.topLeft());
    picture.play(painter);
    painter->restore();
}

// QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed export
// leaves an existing file untouched. Every false return sets lastError.
bool ChartControl::exportPicture(const QString& path, PictureFormat format, const QSize& size,
                                 int quality) {
    d_->lastError.clear();
    // Auto is resolved from the extension; if it is still Auto, the format is unknown.
    if (format == PictureFormat::Auto) format = pictureFormatFromPath(path);
    if (format == PictureFormat::Auto) {
        d_->lastError = chartTr("Unknown picture format: %1").arg(path);
        return false;
    }
    const QSize s = pictureSize(this, size);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        d_->lastError = chartTr("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    bool ok = false;
    if (const char* name = imageFormatName(format)) {
        QImage image = renderToImage(s);
        // Only PNG keeps alpha; JPEG and BMP are written from RGB32. `quality` is passed on to
        // QImage::save.
        if (format != PictureFormat::Png) image = image.convertToFormat(QImage::Format_RGB32);
        ok = image.save(&file, name, quality);
    } else if (format == PictureFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(s);
        svg.setViewBox(QRect(QPoint(0, 0), s));
        // The header lines, joined with spaces, become the document title.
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
            // Switched off straight after drawing, so later drawings are not masked.
            d_->mask->active = false;
            ok = painter.end();
        }
    } else if (format == PictureFormat::Pdf) {
        QPdfWriter pdf(&file);
        pdf.setResolution(96);
        // Pixels at 96 dpi become points: 800x600 px gives 600x450 pt. ExactMatch keeps the page
        // from snapping to a standard paper size.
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
    // A render failure or a device error cancels writing, so the target file is never touched.
    if (!ok || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        d_->lastError = chartTr("Cannot write %1").arg(path);
        return false;
    }
    // Commit can still fail when the temporary file replaces the target.
    if (!file.commit()) {
        d_->lastError = chartTr("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString ChartControl::lastError() const { return d_->lastError; }

bool ChartControl::print(QPrinter* printer) {
    d_->lastError.clear();
    // A null printer returns false without an error text.
    if (!printer) return false;
    QCPPainter painter;
    if (!painter.begin(printer)) {
        d_->lastError = chartTr("The printer could not be started");
        return false;
    }
    painter.setMode(QCPPainter::pmVectorized);
    const QSize s = pictureSize(this, {});
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // The chart is scaled uniformly to fit the printable area and centred. An 800x600 chart on a
    // 4800x6600 page gets scale min(6, 11) = 6, is drawn 4800x3600 and is shifted down
    // (6600-3600)/2 = 1500.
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
    dialog.setWindowTitle(chartTr("Print chart"));
    if (dialog.exec() != QDialog::Accepted) return false;
    return print(&printer);
}

void ChartControl::addExportFormat(const QString& filter, const QString& suffix,
                                   std::function<bool(const QString&)> writer) {
    // Formats added here appear after the built-in ones, in the order they were added.
    d_->exportFormats.push_back({filter, suffix, std::move(writer)});
}

namespace {

// An entry of the export dialog: a picture format or one added by the program.
struct ExportEntry {
    QString filter, suffix;
    PictureFormat format;
    // Null for built-in formats; otherwise it points into exportFormats and is valid only while
    // that vector is unchanged.
    const ExportFormat* extra;
};

std::vector<ExportEntry> exportEntries(const std::vector<ExportFormat>& added) {
    std::vector<ExportEntry> entries = {
        {chartTr("PNG picture (*.png)"), QStringLiteral("png"), PictureFormat::Png,
         nullptr},
        {chartTr("JPEG picture (*.jpg *.jpeg)"), QStringLiteral("jpg"),
         PictureFormat::Jpeg, nullptr},
        {chartTr("Bitmap picture (*.bmp)"), QStringLiteral("bmp"), PictureFormat::Bmp,
         nullptr},
        {chartTr("SVG drawing (*.svg)"), QStringLiteral("svg"), PictureFormat::Svg,
         nullptr},
        {chartTr("PDF document (*.pdf)"), QStringLiteral("pdf"), PictureFormat::Pdf,
         nullptr},
    };
    for (const auto& f : added) entries.push_back({f.filter, f.suffix, PictureFormat::Auto, &f});
    return entries;
}

// True when an entry offers files with extension `suffix` (lower case): its own
// extension or one of the "*.ext" patterns of its filter.
bool offers(const ExportEntry& e, const QString& suffix) {
    if (e.suffix.compare(suffix, Qt::CaseInsensitive) == 0) return true;
    // Captures the text after "*." up to whitespace, a parenthesis, a star or a semicolon: "(*.jpg
    // *.jpeg)" yields jpg and jpeg.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s()*;]+)"));
    for (auto it = pattern.globalMatch(e.filter); it.hasNext();)
        if (it.next().captured(1).compare(suffix, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Index of the entry the export dialog writes with (see exportFormatFor); -1 when
// there are none. `path` gets the selected entry's extension when it has none of the
// offered ones.
int chooseExportEntry(const std::vector<ExportEntry>& entries, QString& path,
                      const QString& selectedFilter) {
    if (entries.empty()) return -1;
    // A filter that matches no entry selects the first entry, PNG.
    int selected = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].filter == selectedFilter) {
            selected = int(i);
            break;
        }
    const QString suffix = QFileInfo(path).suffix();
    if (!suffix.isEmpty()) {
        // A typed extension prefers the selected entry, then the first entry offering it: PNG
        // selected with "a.pdf" chooses PDF.
        if (offers(entries[size_t(selected)], suffix)) return selected;
        for (size_t i = 0; i < entries.size(); ++i)
            if (offers(entries[i], suffix)) return int(i);
    }
    // With no extension, or one no entry offers, the selected suffix is appended: "chart" and
    // "chart." both become "chart.png", and "a.txt" becomes "a.txt.png".
    if (!path.endsWith(QLatin1Char('.'))) path += QLatin1Char('.');
    path += entries[size_t(selected)].suffix;
    return selected;
}

}  // namespace

QStringList ChartControl::exportFilters() const {
    QStringList filters;
    for (const auto& e : exportEntries(d_->exportFormats)) filters << e.filter;
    return filters;
}

ExportTarget ChartControl::exportFormatFor(const QString& path,
                                           const QString& selectedFilter) const {
    const auto entries = exportEntries(d_->exportFormats);
    // exportEntries always holds the five built-in entries, so a suffix is always found here.
    ExportTarget target{path, {}};
    const int i = chooseExportEntry(entries, target.path, selectedFilter);
    if (i >= 0) target.suffix = entries[size_t(i)].suffix;
    return target;
}

bool ChartControl::showExportDialog() {
    const auto entries = exportEntries(d_->exportFormats);
    QStringList filters;
    for (const auto& e : entries) filters << e.filter;
    // The list is never empty, because the built-in formats are always present.
    QString selected = filters.first();
    QString path = QFileDialog::getSaveFileName(this, chartTr("Export chart"), QString(),
                                                filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty()) return false;
    // The typed extension chooses the format when it is one offered; else the filter.
    const int i = chooseExportEntry(entries, path, selected);
    if (i < 0) return false;
    const ExportEntry& entry = entries[size_t(i)];
    // A program-added format writes through its own callback with the final path; one without a
    // writer counts as a failure, and neither case sets lastError.
    if (entry.extra) return entry.extra->writer && entry.extra->writer(path);
    // Uses the default size and quality.
    return exportPicture(path, entry.format);
}

void ChartControl::copyToClipboard(const QSize& size) {
    // With no clipboard, nothing is copied.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(renderToImage(size));
}

}  // namespace kyd::chartctl
