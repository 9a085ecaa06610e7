/*
 * Sends drawn pages to a printer or, on a machine without one, into a PDF file, and tells the
 * officer how it ended. printPages() picks the route and passes the PDF case on to printToPdf().
 * Both return a PrintResult, which reportPrintResult() turns into a message or into silence. The
 * caller's draw function does the painting, and its page count is the first test of success.
 */
#include "platform/ui/print_result.h"

#include "platform/file_ops.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

PrintResult printToPdf(const QString& dir, const QString& pattern,
                       const std::function<int(QPrinter& printer)>& draw)
{
    PrintResult result;
    const QString path = files::firstUnusedPath(dir, pattern);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The page count alone is not enough: 3 pages reported with no file at the path still return
    // Failed, the outcome a new PrintResult starts with.
    if (draw(printer) == 0 || !QFileInfo::exists(path)) {
        result.error = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path));
        return result;
    }
    result.outcome = PrintResult::Outcome::SavedAsPdf;
    result.pdfPath = path;
    return result;
}

PrintResult printPages(const std::function<int(QPrinter& printer)>& draw,
                       const QString& pdfFallbackDir, const QString& pdfPattern, QWidget* parent,
                       const PrintSteps& steps,
                       const std::function<void(QPrinter& printer)>& prepare)
{
    PrintResult result;
    const bool hasPrinter =
        steps.hasPrinter ? steps.hasPrinter() : !QPrinterInfo::availablePrinters().isEmpty();
    if (hasPrinter) {
        QPrinter printer(QPrinter::HighResolution);
        if (prepare)
            prepare(printer);
        const bool chosen = steps.choosePrinter
                                ? steps.choosePrinter(printer)
                                : QPrintDialog(&printer, parent).exec() == QDialog::Accepted;
        if (!chosen) {
            // Must be set explicitly, or the starting value Failed would make a cancelled dialog
            // look like an error.
            result.outcome = PrintResult::Outcome::Cancelled;
            return result;
        }
        if (draw(printer) > 0 && printer.printerState() != QPrinter::Error)
            result.outcome = PrintResult::Outcome::Printed;
        else
            result.error = QStringLiteral("打印失败");
        return result;
    }

    return printToPdf(pdfFallbackDir, pdfPattern, [&](QPrinter& printer) {
        // Runs after printToPdf() has set the PDF format and file name. A prepare that changed the
        // name would make the existence check there look for the wrong file.
        if (prepare)
            prepare(printer);
        return draw(printer);
    });
}

void reportPrintResult(Prompts& prompts, const PrintResult& result, const QString& what)
{
    switch (result.outcome) {
    case PrintResult::Outcome::Printed:
    case PrintResult::Outcome::Cancelled:
        break;
    case PrintResult::Outcome::SavedAsPdf:
        prompts.message(titles::Notice,
                        QStringLiteral("本机没有打印机，%1已存为文件：\n%2")
                            .arg(what, QDir::toNativeSeparators(result.pdfPath)),
                        PromptIcon::Information);
        break;
    case PrintResult::Outcome::Failed:
        prompts.message(titles::Error, QStringLiteral("%1打印失败：%2").arg(what, result.error),
                        PromptIcon::Error);
        break;
    }
}
