#pragma once
// Everything that waits on the user or touches the outside world during a handler goes
// through this service, so tests can script the answers and no screen blocks in a test.
#include <QDate>
#include <QImage>
#include <QString>
#include <QVector>
#include <optional>

namespace qv {

// Message-box flags and answers as the screens use them.
enum MsgFlags : int {
    vbOKOnly = 0, vbOKCancel = 1, vbYesNoCancel = 3, vbYesNo = 4,
    vbRetryCancel = 5,   // 重试, 取消
    vbRetryExit = 6,     // 重试, 退出 (answers vbRetry or vbCancel)
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
};
enum MsgResult : int { vbOK = 1, vbCancel = 2, vbRetry = 4, vbYes = 6, vbNo = 7 };

class PromptService {
public:
    virtual ~PromptService() = default;
    // title: nullopt shows the application title; an empty text shows an empty title.
    virtual int message(const QString& text, int flags, const std::optional<QString>& title) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText) = 0;
    // The same for a password: the answer is never shown on screen.
    virtual std::optional<QString> inputSecret(const QString& prompt, const QString& title)
    {
        return input(prompt, title, QString());
    }
    // Prints one page holding the image at (0,0), scaled from the image's resolution to the printer's.
    // Returns false when nothing was printed (no printer and no file chosen, or a failure).
    virtual bool printImage(const QImage& image, const QString& jobName) = 0;
    // The same on a landscape page (a wide report such as the sales board).
    virtual bool printImageLandscape(const QImage& image, const QString& jobName) { return printImage(image, jobName); }
    // Prints the images as the pages of one job, each placed as printImage places it (letters to
    // several buyers at once). Returns false when nothing was printed.
    virtual bool printPages(const QVector<QImage>& pages, const QString& jobName)
    {
        bool all = !pages.isEmpty();
        for (const QImage& page : pages) all = printImage(page, jobName) && all;
        return all;
    }
    virtual QDate today() = 0;
    // Ends the program at once (the scripted service throws ProgramEnded instead).
    [[noreturn]] virtual void endProgram(int code = 0) = 0;
};

PromptService& prompt();
// Installs another service (tests); passing nullptr restores the Qt one. Not owned.
void setPromptService(PromptService* service);

// Shorthand for the record screens: a message with an explicit title.
int msgBox(const QString& text, int flags, const QString& title);
// A message with the application title.
int msgBoxDefaultTitle(const QString& text, int flags = vbOKOnly);

}  // namespace qv
