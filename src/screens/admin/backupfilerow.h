#pragma once
// The top of the backup and restore windows: what the window does, then the backup file's box with 浏览....
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

inline void addBackupFileRow(QWidget* window, QBoxLayout* layout, const QString& hintText, QLineEdit*& file,
                             QPushButton*& browse)
{
    auto* hint = new QLabel(hintText, window);
    hint->setObjectName("lblHint");
    layout->addWidget(hint);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel("备份文件：", window);
    row->addWidget(label);
    file = new QLineEdit(window);
    file->setObjectName("txtFile");
    file->setMinimumWidth(420);
    label->setBuddy(file);
    row->addWidget(file, 1);
    browse = new QPushButton("浏览...", window);
    browse->setObjectName("cmdBrowse");
    row->addWidget(browse);
    layout->addLayout(row);
}

}  // namespace qv
