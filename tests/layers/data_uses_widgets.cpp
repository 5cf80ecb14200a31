// Must not compile: the data layer reaching for Qt Widgets.
#include <QWidget>
