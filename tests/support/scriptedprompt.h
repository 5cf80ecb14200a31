#pragma once
// A prompt service for tests: every message, input box and print job must have been
// expected by the test, in order; anything else is recorded as a problem.
#include "core/prompt.h"
#include <QImage>
#include <QStringList>
#include <QVector>
#include <stdexcept>

namespace qv::test {

struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int c) : std::runtime_error("program ended"), code(c) {}
    int code;
};

struct ShownMessage {
    QString text;
    int flags;
    std::optional<QString> title;   // nullopt: the application title
};

class ScriptedPrompt : public PromptService {
public:
    ScriptedPrompt();                 // installs itself
    ~ScriptedPrompt() override;       // restores the Qt service

    // title: nullopt expects the application title. answer: the button the user presses.
    void expectMessage(const QString& text, int flags, const std::optional<QString>& title, int answer = vbOK);
    void expectInput(const QString& promptText, std::optional<QString> answer);
    void expectPrint(bool succeed = true);
    void setToday(const QDate& d) { today_ = d; }

    // Empty when every expected prompt came, in order, and nothing else.
    QString problems() const;
    const QVector<ShownMessage>& shown() const { return shown_; }
    const QStringList& inputPrefills() const { return prefills_; }
    const QVector<QImage>& printed() const { return printed_; }

    int message(const QString& text, int flags, const std::optional<QString>& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> inputSecret(const QString& prompt, const QString& title) override
    {
        ++secretInputs_;
        return input(prompt, title, QString());
    }
    // How many of the input boxes shown hid what was typed.
    int secretInputs() const { return secretInputs_; }
    bool printImage(const QImage& image, const QString& jobName) override;
    // One print job, one expectPrint(); every page goes to printed(), the job to printJobs().
    bool printPages(const QVector<QImage>& pages, const QString& jobName) override;
    const QStringList& printJobs() const { return jobs_; }
    QDate today() override { return today_; }
    [[noreturn]] void endProgram(int code = 0) override { throw ProgramEnded(code); }

private:
    struct Expected {
        enum Kind { Message, Input, Print } kind;
        QString text;
        int flags = 0;
        std::optional<QString> title;
        int answer = vbOK;
        std::optional<QString> inputAnswer;
        bool printOk = true;
    };
    QString describe(const Expected& e) const;
    QVector<Expected> expected_;
    QStringList problems_;
    QVector<ShownMessage> shown_;
    QStringList prefills_;
    QVector<QImage> printed_;
    QStringList jobs_;
    QDate today_{2026, 12, 12};
    int secretInputs_ = 0;
};

}  // namespace qv::test

// Verifies inside a test function that the prompts went as scripted.
#define QV_VERIFY_PROMPTS(p) QVERIFY2((p).problems().isEmpty(), qPrintable((p).problems()))
