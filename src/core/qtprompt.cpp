/*
 * Provides the Qt widget implementation of the prompt service, and the program-wide access point
 * to whichever prompt service is active. prompt() returns the service installed by
 * setPromptService, or else a function-static QtPromptService built on first use; msgBox and
 * msgBoxDefaultTitle both go through it. message turns style flags into an icon and a button set
 * and maps the clicked button back to a result code. The print methods build a high-resolution
 * QPrinter job, offer a PDF file when there is no default printer, and then hand the job to
 * paintImageOnPrinter or paintPagesOnPrinter.
 */
#include "core/qtprompt.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <cstdlib>

namespace qv {

namespace {
QtPromptService& qtService()
{
    static QtPromptService s;
    return s;
}
// The installed service; while null, the Qt service is used, so setPromptService(nullptr) returns
// to it.
PromptService* current = nullptr;
}  // namespace

PromptService& prompt() { return current ? *current : qtService(); }
void setPromptService(PromptService* service) { current = service; }

int msgBox(const QString& text, int flags, const QString& title) { return prompt().message(text, flags, title); }
int msgBoxDefaultTitle(const QString& text, int flags) { return prompt().message(text, flags, std::nullopt); }

int QtPromptService::message(const QString& text, int flags, const std::optional<QString>& title)
{
    QMessageBox box(QApplication::activeWindow());
    // Only a missing title falls back to AppTitle(); an empty QString passed by msgBox gives an
    // empty caption.
    box.setWindowTitle(title ? *title : AppTitle());
    box.setText(text);
    // The 0x70 bits choose the icon and the 0x0f bits choose the buttons; a value matching none of
    // the named styles gets no icon, or a single 确定 button.
    switch (flags & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B { QString text; int result; QMessageBox::ButtonRole role; };
    QVector<B> buttons;
    switch (flags & 0x0f) {
    case vbOKCancel: buttons = {{"确定", vbOK, QMessageBox::AcceptRole}, {"取消", vbCancel, QMessageBox::RejectRole}}; break;
    case vbYesNoCancel:
        buttons = {{"是(&Y)", vbYes, QMessageBox::YesRole}, {"否(&N)", vbNo, QMessageBox::NoRole},
                   {"取消", vbCancel, QMessageBox::RejectRole}};
        break;
    case vbYesNo: buttons = {{"是(&Y)", vbYes, QMessageBox::YesRole}, {"否(&N)", vbNo, QMessageBox::NoRole}}; break;
    case vbRetryCancel:
        buttons = {{"重试", vbRetry, QMessageBox::AcceptRole}, {"取消", vbCancel, QMessageBox::RejectRole}};
        break;
    case vbRetryExit:
        buttons = {{"重试", vbRetry, QMessageBox::AcceptRole}, {"退出", vbCancel, QMessageBox::RejectRole}};
        break;
    default: buttons = {{"确定", vbOK, QMessageBox::AcceptRole}}; break;
    }
    QHash<QAbstractButton*, int> results;
    // Each added button is mapped to its result code, so the clicked button can be translated back
    // after exec().
    for (const auto& b : buttons) results.insert(box.addButton(b.text, b.role), b.result);
    // The first button of the set is the default: 确定 for OK/Cancel, 是 for the Yes sets, 重试 for the
    // Retry sets.
    box.setDefaultButton(qobject_cast<QPushButton*>(results.key(buttons.first().result)));
    box.exec();
    // A box closed without a mapped button gives vbOK when it has one button, and otherwise the
    // last button's result: vbCancel for most sets, vbNo for Yes/No.
    return results.value(box.clickedButton(), buttons.size() == 1 ? vbOK : buttons.last().result);
}

std::optional<QString> QtPromptService::input(const QString& promptText, const QString& title,
                                              const QString& defaultText)
{
    bool ok = false;
    QString answer = QInputDialog::getText(QApplication::activeWindow(), title, promptText,
                                           QLineEdit::Normal, defaultText, &ok);
    // A cancelled dialog gives nullopt, so callers can tell it from an accepted empty answer.
    if (!ok) return std::nullopt;
    return answer;
}

std::optional<QString> QtPromptService::inputSecret(const QString& promptText, const QString& title)
{
    bool ok = false;
    QString answer = QInputDialog::getText(QApplication::activeWindow(), title, promptText, QLineEdit::Password,
                                           QString(), &ok);
    if (!ok) return std::nullopt;
    return answer;
}

namespace {
// Without a printer the job goes to a PDF file when the user agrees and names one; false when not.
bool pdfWhenNoPrinter(PromptService& prompts, QPrinter& printer, const QString& question, const QString& jobName)
{
    // Only an explicit 是 goes on to the file dialog.
    if (prompts.message(question, vbYesNo | vbQuestion, std::nullopt) != vbYes) return false;
    const QString file = QFileDialog::getSaveFileName(QApplication::activeWindow(), "保存为 PDF", jobName + ".pdf",
                                                      "PDF 文件 (*.pdf)");
    // An empty name means the save dialog was cancelled, and the printer is left unchanged.
    if (file.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
}

void setUpJob(QPrinter& printer, const QString& jobName)
{
    printer.setDocName(jobName);
    // Full-page mode puts the painter's coordinates on the whole sheet rather than on the
    // printable area.
    printer.setFullPage(true);
}
}  // namespace

bool QtPromptService::printImage(const QImage& image, const QString& jobName)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpJob(printer, jobName);
    // With a default printer installed, the job goes to it directly, without a print dialog.
    if (QPrinterInfo::defaultPrinter().isNull() &&
        !pdfWhenNoPrinter(*this, printer, "本机没有安装打印机，是否将收据保存为 PDF 文件？", jobName))
        return false;
    return paintImageOnPrinter(printer, image);
}

bool QtPromptService::printImageLandscape(const QImage& image, const QString& jobName)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpJob(printer, jobName);
    // The orientation is set before the PDF fallback, so a PDF file gets landscape pages as well.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (QPrinterInfo::defaultPrinter().isNull() &&
        !pdfWhenNoPrinter(*this, printer, "本机没有安装打印机，是否保存为 PDF 文件？", jobName))
        return false;
    return paintImageOnPrinter(printer, image);
}

bool QtPromptService::printPages(const QVector<QImage>& pages, const QString& jobName)
{
    // An empty page list returns false before any dialog is shown.
    if (pages.isEmpty()) return false;
    QPrinter printer(QPrinter::HighResolution);
    setUpJob(printer, jobName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (QPrinterInfo::defaultPrinter().isNull()) {
        if (!pdfWhenNoPrinter(*this, printer, "本机没有安装打印机，是否将" + jobName + "保存为 PDF 文件？", jobName))
            return false;
    } else {
        // Several pages: the user picks the printer and may print some of them only.
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle("打印" + jobName);
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    QVector<QImage> chosen = pages;
    // A fromPage of 0 means no range was chosen, and then every page is printed.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // With 5 pages and a chosen range of 2 to 9: from 2, to min(5, max(2, 9)) = 5, so mid(1,
        // 4) keeps pages 2 to 5; a toPage below fromPage narrows the range to the single page
        // fromPage.
        const int from = qMax(1, printer.fromPage()), to = qMin(int(pages.size()), qMax(from, printer.toPage()));
        chosen = pages.mid(from - 1, to - from + 1);
    }
    return paintPagesOnPrinter(printer, chosen);
}

QDate QtPromptService::today() { return QDate::currentDate(); }

void QtPromptService::endProgram(int code)
{
    // "At once": no event loop, no further handlers. The session is closed first: left to the
    // static destructors run by exit(), it would be torn down after Qt SQL's own globals (crash).
    ReleaseCurrentDb();
    // std::exit runs static destructors but returns to no caller, as the header's [[noreturn]]
    // promises.
    std::exit(code);
}

}  // namespace qv
