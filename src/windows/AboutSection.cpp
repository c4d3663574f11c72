#include "windows/AboutSection.h"

#include "design/OrvellaAppIcon.h"
#include "design/OrvellaColor.h"
#include "design/Typography.h"
#include "library/UpdaterManager.h"
#include "windows/OnboardingWindowController.h"
#include "windows/SettingsGroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutSection::AboutSection(ApplicationVersion version, QWidget* parent)
    : SettingsPage(QStringLiteral("About"), QStringLiteral("Version information, system permissions, and updates."),
                   parent)
    , version_(std::move(version))
{
    SettingsGroup* identity =
        addGroup(QStringLiteral("Orvella"), QStringLiteral("Orvella is built natively for the Linux desktop with Qt."));
    auto* line = new QWidget(identity->card());
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new OrvellaAppIcon(48, line), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = SettingsGroup::textLabel(QStringLiteral("Orvella"), Typography::systemFont(15, QFont::DemiBold),
                                            OrvellaColor::textPrimary(), line);
    name->setObjectName(QStringLiteral("aboutName"));
    texts->addWidget(name);
    versionLabel_ = SettingsGroup::textLabel(version_.displayText(), Typography::systemFont(11, QFont::Normal),
                                             OrvellaColor::textSecondary(), line);
    versionLabel_->setObjectName(QStringLiteral("aboutVersion"));
    texts->addWidget(versionLabel_);
    row->addLayout(texts);
    row->addStretch(1);
    identity->addRow(line);

    SettingsGroup* permissions = addGroup(
        QStringLiteral("Permissions"),
        QStringLiteral("Re-run the onboarding flow if Orvella ever loses touch with your players over MPRIS or the "
                       "sound output's monitor (used for live audio capture)."));
    setupPermissions_ =
        SettingsGroup::pushButton(QStringLiteral("Setup Permissions\u2026"), SettingsGroup::ButtonStyle::prominent,
                                  SettingsGroup::ControlSize::regular, permissions->card());
    setupPermissions_->setObjectName(QStringLiteral("setupPermissions"));
    connect(setupPermissions_, &QPushButton::clicked, this, [] { OnboardingWindowController::show(); });
    permissions->content()->addWidget(setupPermissions_, 0, Qt::AlignLeft);

    SettingsGroup* updates = addGroup(
        QStringLiteral("Updates"),
        QStringLiteral("New versions of Orvella arrive through your system's packages or a newer build from its "
                       "sources. Nothing is downloaded or installed from within the app itself."));
    checkForUpdates_ =
        SettingsGroup::pushButton(QStringLiteral("Check for Updates\u2026"), SettingsGroup::ButtonStyle::prominent,
                                  SettingsGroup::ControlSize::regular, updates->card());
    checkForUpdates_->setObjectName(QStringLiteral("checkForUpdates"));
    connect(checkForUpdates_, &QPushButton::clicked, this, [] { UpdaterManager::shared().checkForUpdates(nullptr); });
    updates->content()->addWidget(checkForUpdates_, 0, Qt::AlignLeft);
    finish();
}
