#include "windows/SettingsHeader.h"

#include "design/OrvellaColor.h"
#include "design/Typography.h"
#include "windows/SettingsGroup.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsHeader::SettingsHeader(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    QFont titleFont = Typography::systemFont(22, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    title_ = SettingsGroup::textLabel(title, titleFont, OrvellaColor::textPrimary(), this);
    title_->setObjectName(QStringLiteral("headerTitle"));
    subtitle_ = SettingsGroup::textLabel(subtitle, Typography::systemFont(12, QFont::Normal),
                                         OrvellaColor::textSecondary(), this);
    subtitle_->setObjectName(QStringLiteral("headerSubtitle"));
    subtitle_->setWordWrap(true);
    stack->addWidget(title_);
    stack->addWidget(subtitle_);
}

QString SettingsHeader::title() const { return title_->text(); }
QString SettingsHeader::subtitle() const { return subtitle_->text(); }
