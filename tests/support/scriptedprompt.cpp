/*
 * Stands in for the application's prompt service in tests and answers each message, input box and
 * print job from a queue of expectations, in the order they were scripted. Each call takes the
 * head of the queue. A call of the wrong kind, or made when nothing is queued, is recorded as a
 * problem and gets a refusing answer. A call with the right kind but the wrong text still uses up
 * its entry and returns the scripted answer. Whatever is left in the queue is reported by
 * problems().
 */
#include "support/scriptedprompt.h"
#include "core/sessionanswers.h"

namespace qv::test {

// The data layer's questions are answered as in the window program, through this prompt.
ScriptedPrompt::ScriptedPrompt()
{
    setPromptService(this);
    // Registers as the service before the session answers are installed, so those answers go
    // through this prompt.
    installSessionAnswers();
}
// Unregisters the service, so no later code reaches a destroyed prompt.
ScriptedPrompt::~ScriptedPrompt() { setPromptService(nullptr); }

void ScriptedPrompt::expectMessage(const QString& text, int flags, const std::optional<QString>& title, int answer)
{
    Expected e{Expected::Message, text, flags, title, answer, std::nullopt, true};
    expected_.push_back(e);
}

void ScriptedPrompt::expectInput(const QString& promptText, std::optional<QString> answer)
{
    Expected e{Expected::Input, promptText, 0, std::nullopt, 0, std::move(answer), true};
    expected_.push_back(e);
}

void ScriptedPrompt::expectPrint(bool succeed)
{
    Expected e{Expected::Print, {}, 0, std::nullopt, 0, std::nullopt, succeed};
    expected_.push_back(e);
}

QString ScriptedPrompt::describe(const Expected& e) const
{
    switch (e.kind) {
    case Expected::Message: return QString("message \"%1\" flags %2 title %3").arg(e.text).arg(e.flags)
                                       .arg(e.title ? "\"" + *e.title + "\"" : QString("<application title>"));
    case Expected::Input: return "input box \"" + e.text + "\"";
    case Expected::Print: return "print job";
    }
    return {};
}

QString ScriptedPrompt::problems() const
{
    QStringList all = problems_;
    for (const auto& e : expected_) all << "expected but not shown: " + describe(e);
    return all.join("\n");
}

int ScriptedPrompt::message(const QString& text, int flags, const std::optional<QString>& title)
{
    shown_.push_back({text, flags, title});
    // Built in the same format as describe(), so an expected line and a seen line line up when
    // read side by side.
    const QString seen = QString("message \"%1\" flags %2 title %3").arg(text).arg(flags)
                             .arg(title ? "\"" + *title + "\"" : QString("<application title>"));
    if (expected_.isEmpty() || expected_.first().kind != Expected::Message) {
        problems_ << "unexpected " + seen;
        // The low four bits of the flags select the button set: Yes/No answers No, OK/Cancel
        // answers Cancel, and anything else answers OK.
        return (flags & 0x0f) == vbYesNo ? vbNo : ((flags & 0x0f) == vbOKCancel ? vbCancel : vbOK);
    }
    Expected e = expected_.takeFirst();
    if (e.text != text || e.flags != flags || e.title != title)
        problems_ << "expected " + describe(e) + "\n     but got " + seen;
    return e.answer;
}

std::optional<QString> ScriptedPrompt::input(const QString& promptText, const QString& title, const QString& defaultText)
{
    Q_UNUSED(title);
    // The default text is kept even when the call is unexpected, so tests can check what the box
    // offered.
    prefills_ << defaultText;
    if (expected_.isEmpty() || expected_.first().kind != Expected::Input) {
        problems_ << "unexpected input box \"" + promptText + "\"";
        // An unexpected input box gets no answer at all.
        return std::nullopt;
    }
    Expected e = expected_.takeFirst();
    if (e.text != promptText) problems_ << "expected " + describe(e) + " but got input box \"" + promptText + "\"";
    return e.inputAnswer;
}

bool ScriptedPrompt::printImage(const QImage& image, const QString& jobName)
{
    Q_UNUSED(jobName);
    printed_.push_back(image);
    if (expected_.isEmpty() || expected_.first().kind != Expected::Print) {
        problems_ << "unexpected print job";
        return false;
    }
    return expected_.takeFirst().printOk;
}

bool ScriptedPrompt::printPages(const QVector<QImage>& pages, const QString& jobName)
{
    printed_ += pages;
    // Unlike printImage, this records the job name, and it queues every page, but it uses up only
    // one Print expectation.
    jobs_ << jobName;
    if (expected_.isEmpty() || expected_.first().kind != Expected::Print) {
        problems_ << "unexpected print job";
        return false;
    }
    return expected_.takeFirst().printOk;
}

}  // namespace qv::test
