#pragma once
// What the window shows while a statement waits: a busy cursor at once and, after a second, a small
// dialog with 取消. The data layer holds no widgets: the window layer installs the waiter, and without
// one statements simply run to their end.
namespace qv {

class StatementWaiter {
public:
    virtual ~StatementWaiter() = default;
    virtual void begin() = 0;        // the statement started: busy cursor
    virtual void showDialog() = 0;   // it has run a second: "正在等待其他工作站完成操作..." with 取消
    // Keeps the window answering (called every few milliseconds); false once the user pressed 取消.
    virtual bool poll() = 0;
    virtual void end() = 0;          // the statement ended (in any way)
};

// Not owned; nullptr removes it.
void setStatementWaiter(StatementWaiter* waiter);
StatementWaiter* statementWaiter();

// The text of the waiting dialog.
extern const char* const kWaitingText;

}  // namespace qv
