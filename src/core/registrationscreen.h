#pragma once
// The registration screen, written once: a grid of all rows of one table above entry fields and the
// buttons 增加/修改/删除/退出. Each screen is a small class that builds its widgets, fills in a
// RegistrationConfig (table SQL, grid columns, field bindings, checks, duplicate tests, messages) and
// overrides the few hooks for what it does beyond the common pattern.
#include "core/appservices.h"
#include "core/db/recordset.h"
#include "core/flexgrid.h"
#include "model/values.h"
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QVector>
#include <functional>

class QLabel;
class QLineEdit;

namespace qv {

// The configuration structs below are aggregates: screens write them with designated initializers
// ({.field = txtname, .gridCol = 1, .storedCol = 1}), members in declaration order, omitted ones
// taking their defaults.

// One validation step of 增加 (second press) or 修改, run in list order; the first failure ends the handler.
struct FieldCheck {
    enum Kind {
        Required,   // trimmed text empty -> message, style 48, title "出错啦！"
        Choice,     // nothing chosen (trimmed text empty) -> message, style 48, title "出错啦！"
        Number,     // text does not convert to numberType -> message, style 48, empty title
    };
    Kind kind = Required;
    QWidget* field = nullptr;       // whose text is tested
    QString message = {};
    QWidget* focus = nullptr;       // receives the focus on failure; nullptr leaves it where it is
    ValueType numberType = ValueType::Double;
};

// Before an add, every stored row is tested against these in order (per row): the first equal
// column shows its message (style 48, "出错啦！"). Texts are compared exactly as typed.
struct DuplicateTest {
    int storedCol = -1;
    QWidget* field = nullptr;
    QString message = {};
    QWidget* focus = nullptr;
};

// An entry field and where its text goes: a grid column, a stored column (with the value type), or both.
// A field may appear in several bindings (the unit-type number is also the picture name).
struct FieldBinding {
    enum Use {
        Fill = 1,            // displaymingxi copies the grid cell into the field (bindings order = fill order)
        ShowOnAdd = 2,       // the grid row written after an add shows the field's text
        ShowOnModify = 4,    // the grid row rewritten after a change shows the field's text
        StoreOnAdd = 8,      // the new row's stored column receives the field's value
        StoreOnModify = 16,  // the changed row's stored column receives the field's value
        All = 31,
    };
    QWidget* field = nullptr;
    int gridCol = -1;
    int storedCol = -1;
    ValueType type = ValueType::Text;   // Text, Single, Currency or Date
    bool nullWhenBlank = false;         // a trimmed-empty text is stored as null
    int uses = All;
};

// A grid column: its header and what it shows for a stored row (a stored column, or a text computed
// from the row alone when the cell is drawn; it must not fail).
struct GridColumn {
    QString header = {};
    int storedCol = -1;
    std::function<QString(const Row& row)> computed = {};
};

// Grid columns showing stored columns 0, 1, 2 ... under the given headers.
QVector<GridColumn> storedColumns(const QStringList& headers);

struct RegistrationConfig {
    QString sql;                            // "select * from <table>"
    FlexGrid* grid = nullptr;
    int colWidthTwips = 1300;               // one width for every column
    QVector<GridColumn> columns;            // the grid's column count is their number
    QVector<FieldBinding> bindings;
    QLineEdit* keyField = nullptr;          // holds stored column 0
    QVector<QWidget*> lockedWithKey;        // disabled and enabled together with the key field
    QVector<QWidget*> emptiedOnAdd;         // emptied by the first press of 增加
    QVector<FieldCheck> addChecks;
    QVector<FieldCheck> modifyChecks;
    QString duplicateKeyMessage;            // key already stored (stored column 0 vs the key field)
    QVector<DuplicateTest> otherDuplicates; // further per-row tests after the key test
};

class RegistrationScreen : public QDialog {
    Q_OBJECT
public:
    // What the screen is doing. The caption of 增加 follows the mode ("保存" while adding); the
    // handlers decide by the mode, never by the caption.
    enum class Mode {
        Browsing,   // rows listed; a chosen row can be changed or deleted
        Adding,     // 增加 was pressed once: the fields take a new row, the next press (保存) stores it
    };

    ~RegistrationScreen() override;

    // The four buttons of every registration screen (named, so that user classes can be enforced from outside).
    QPushButton* cmdadd = nullptr;
    QPushButton* cmdmodify = nullptr;
    QPushButton* cmddel = nullptr;
    QPushButton* cmdexit = nullptr;

    Recordset* screenRecordset() const { return ScreenRecordset.get(); }
    int selectedRow() const { return SelectedRow; }
    QString selectedKey() const { return SelectedKey; }
    const RegistrationConfig& config() const { return cfg_; }
    Mode mode() const { return mode_; }
    bool inAddMode() const { return mode_ == Mode::Adding; }

    void setgrid();
    void setgridhead();
    void displaygrid();
    void displaymingxi();

    // The text a field shows (line edit, text box, combo, date picker as "yyyy/M/d", label).
    static QString fieldText(const QWidget* field);
    // Puts a grid cell's text into a field; a pick-only list must hold the text, a date picker
    // must read it as a date (throws DbError otherwise).
    static void setFieldText(QWidget* field, const QString& text);
    static void emptyField(QWidget* field);
    // Whether the text converts to the stored type without failure.
    static bool isNumberOf(const QString& text, ValueType type);
    // The value stored for a field's text (throws DbError when it does not convert).
    static QVariant storedValue(const FieldBinding& b);

    // Message texts of the pattern.
    static const QString kErrorTitle;       // "出错啦！"
    static const QString kRecordGone;       // 修改 when no stored row carries the key any more

protected:
    explicit RegistrationScreen(QWidget* parent = nullptr);

    RegistrationConfig& cfg() { return cfg_; }
    // Named child widgets are made with place<W>() (core/appservices.h).
    static QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height = 300);
    // Creates the four buttons inside `parent` at the given top, one size, four left edges (twips).
    void makeButtons(QWidget* parent, int top, int width, int height, const int (&lefts)[4]);
    // Window size in twips, background colour, caption; called by each screen's constructor.
    void setupWindow(const QString& caption, int widthTwips, int heightTwips);
    // Runs the opening (recordsets, grid, lists, button states); the last call of a screen's constructor.
    void openScreen();

    // Hooks for what a screen adds to the pattern.
    virtual void openOtherRecordsets() {}    // after ScreenRecordset, before the grid is filled
    virtual void fillLists() {}              // after the grid is filled (fixed and data-driven combo lists)
    virtual void afterMingxi() {}            // after displaymingxi filled the fields (picture, details)
    virtual void closeOtherRecordsets() {}

    // Shows a caught failure: its description, style 0, the application title.
    static void reportFailure(const std::exception& e);
    static void showCheckFailure(const FieldCheck& c);

    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void gridClick();
    void addClick();
    void modifyClick();
    void delClick();
    void closeRecordsets();
    Recordset& rs();
    bool runChecks(const QVector<FieldCheck>& checks);
    bool duplicateFound();
    void setKeyEnabled(bool on);
    void setMode(Mode m);
    // The grid row that shows the stored row at `pos` with key `key`: normally SelectedRow.
    int gridRowFor(const QString& key, int pos) const;
    // Index of the stored row whose column 0 equals the key field's text, walking from the first row; -1 if none.
    int findKey(const QString& key);

    RegistrationConfig cfg_;
    RecordsetPtr ScreenRecordset;
    Mode mode_ = Mode::Browsing;
    int SelectedRow = 0;
    QString SelectedKey;
    bool centred_ = false;
};

}  // namespace qv
