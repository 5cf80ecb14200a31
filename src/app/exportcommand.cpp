/*
 * Writes one query list to an xlsx or csv file without showing a window. The list is picked by
 * name from a fixed table. Its query screen is built, fills its grid on construction, and the grid
 * found by objectName writes the file through its listActions. During the command the prompt
 * service is replaced by CommandLinePrompt, which counts every message and turns endProgram into a
 * thrown CommandEnded. A scoped Restore puts the earlier service back and releases the database on
 * every return or throw. Exit status is 0 when written, 1 on failure and 2 on a usage error.
 */
#include "app/exportcommand.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/gridexport.h"
#include "core/prompt.h"
#include "screens/customer/customerquery.h"
#include "screens/payment/feequery.h"
#include "screens/payment/collectionquery.h"
#include "screens/property/unitquery.h"
#include "screens/property/unittypequery.h"
#include "screens/sales/contractquery.h"
#include "screens/sales/salespersonquery.h"
#include "screens/sales/overduequery.h"
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <memory>

namespace qv {

namespace {

// name is the value LIST takes, and the order of lists() is the order the usage text shows.
struct ListEntry {
    const char* name;
    std::function<QWidget*()> make;   // the query screen, which lists everything when opened
    const char* grid;                 // the objectName of its list grid
};

// The caller owns the new screen; exportListCommand keeps it in a unique_ptr.
template <typename Screen>
QWidget* make() { return new Screen(); }

const QVector<ListEntry>& lists()
{
    // Built once, on the first call. Several screens name their grid MSHFlexGrid1, which is fine
    // because the search is made inside one screen only.
    static const QVector<ListEntry> table = {
        {"unittypes", make<UnitTypeQuery>, "gridhuxing"},
        {"units", make<UnitQuery>, "gridloupan"},
        {"customers", make<CustomerQuery>, "gridkehu"},
        {"staff", make<SalespersonQuery>, "MSHFlexGrid1"},
        {"contracts", make<ContractQuery>, "gridhetong"},
        {"fees", make<FeeQuery>, "MSHFlexGrid1"},
        {"collections", make<CollectionQuery>, "MSHFlexGrid1"},
        {"overdue", make<OverdueQuery>, "gridyuqi"},
    };
    return table;
}

// Thrown from endProgram so the stack unwinds through the screen's unique_ptr and Restore instead
// of ending the process.
struct CommandEnded {
    int code;
};

// No one is there to answer: messages go to standard error and count as failures, questions
// are declined, and "end the program" ends this command.
class CommandLinePrompt : public PromptService {
public:
    int message(const QString& text, int flags, const std::optional<QString>&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        ++messages;
        // flags & 7 keeps the button group. Yes/no questions are answered No and everything else
        // Cancel, so nothing is ever confirmed.
        return (flags & 7) == vbYesNo || (flags & 7) == vbYesNoCancel ? vbNo : vbCancel;
    }
    std::optional<QString> input(const QString& text, const QString&, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        ++messages;
        // No answer is given, as if the input box were cancelled.
        return std::nullopt;
    }
    bool printImage(const QImage&, const QString&) override { return false; }
    QDate today() override { return QDate::currentDate(); }
    [[noreturn]] void endProgram(int code) override { throw CommandEnded{code}; }
    int messages = 0;
};

int usage()
{
    std::fprintf(stderr, "usage: quvela --export LIST --format xlsx|csv --output FILE\n  LIST: %s\n",
                 qPrintable(exportListNames().join(" | ")));
    return 2;
}

// Gives an empty text when the option is absent or is the last argument, e.g. "--export units
// --output" leaves the output empty and ends in the usage.
QString valueAfter(const QStringList& args, const QString& option)
{
    const int at = args.indexOf(option);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

}  // namespace

QStringList exportListNames()
{
    QStringList names;
    for (const ListEntry& e : lists()) names << QString::fromLatin1(e.name);
    return names;
}

int exportListCommand(const QStringList& args)
{
    const QString list = valueAfter(args, "--export");
    const QString formatText = valueAfter(args, "--format");
    const QString output = valueAfter(args, "--output");
    const ListEntry* entry = nullptr;
    // List names are distinct, so at most one entry matches.
    for (const ListEntry& e : lists())
        if (list == QLatin1String(e.name)) entry = &e;
    ExportFormat format;
    // A missing list or output is reported first, then an unknown list, then an unknown format.
    if (list.isEmpty() || output.isEmpty()) return usage();
    if (!entry) {
        std::fprintf(stderr, "unknown list \"%s\"\n", qPrintable(list));
        return usage();
    }
    if (!parseExportFormat(formatText, &format)) {
        std::fprintf(stderr, "unknown format \"%s\"\n", qPrintable(formatText));
        return usage();
    }

    CommandLinePrompt answers;
    PromptService* before = &prompt();
    setPromptService(&answers);
    // screen lives inside the try block, so it is destroyed before Restore runs and the database
    // is released only after the screen is gone.
    struct Restore {
        PromptService* before;
        // The session closes while Qt's database drivers are still there.
        ~Restore()
        {
            ReleaseCurrentDb();
            setPromptService(before);
        }
    } restore{before};
    try {
        std::unique_ptr<QWidget> screen(entry->make());
        // The screen reports a failure to read its list as a message; a list with a message is
        // not written, so a scheduled report never sends a partial list.
        if (answers.messages > 0) return 1;
        // findChild searches all descendants, not just direct children.
        auto* grid = screen->findChild<FlexGrid*>(QString::fromLatin1(entry->grid));
        if (!grid) {
            std::fprintf(stderr, "the list grid \"%s\" is missing\n", entry->grid);
            return 1;
        }
        // A failure to write throws ExportError, which is caught below.
        grid->listActions()->writeTo(output, format);
        std::printf("%lld rows written to %s\n", grid->listActions()->rowCount(),
                    qPrintable(QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath())));
        return 0;
    } catch (const CommandEnded& e) {
        // An end without a message printed earlier means the session could not start. A code of 0
        // becomes 1, so an ended command never reports success.
        if (answers.messages == 0) std::fprintf(stderr, "无法打开数据库。\n");
        return e.code ? e.code : 1;
    } catch (const ExportError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(describe(e)));
        return 1;
    }
}

}  // namespace qv
