#include "windows/SettingsPage.h"

#include "windows/SettingsGroup.h"
#include "windows/SettingsHeader.h"

#include <QVBoxLayout>

SettingsPage::SettingsPage(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
    , stack_(new QVBoxLayout(this))
    , header_(new SettingsHeader(title, subtitle, this))
{
    stack_->setContentsMargins(28, 28, 28, 28);
    stack_->setSpacing(22);
    stack_->addWidget(header_);
}

SettingsGroup* SettingsPage::addGroup(std::optional<QString> title, std::optional<QString> footer)
{
    auto* group = new SettingsGroup(std::move(title), std::move(footer), this);
    stack_->addWidget(group);
    return group;
}

void SettingsPage::addItem(QWidget* item) { stack_->addWidget(item); }

void SettingsPage::finish() { stack_->addItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Expanding)); }
