#include "platform/ui/print_result.h"

#include "platform/file_ops.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

PrintResult printToPdf(const QString& dir, const QString& pattern,
                       const std::function<int(QPrinter& printer)>& draw)
{
    PrintResult result;
    const QString path = files::firstUnusedPath(dir, pattern);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    if (draw(printer) == 0 || !QFileInfo::exists(path)) {
        result.error = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path));
        return result;
    }
    result.outcome = PrintResult::Outcome::SavedAsPdf;
    result.pdfPath = path;
    return result;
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
