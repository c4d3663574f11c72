#include "windows/AboutView.h"

#include "design/OrvellaAppIcon.h"
#include "design/OrvellaColor.h"
#include "design/OrvellaWindowBackground.h"
#include "design/Typography.h"
#include "platform/AppContext.h"
#include "platform/BuildInfo.h"
#include "platform/Workspace.h"
#include "windows/LinkChip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A plain label, centred.
QLabel* centredLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = Typography::plainLabel(text, font, color, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// An address the build left unset, or one of the wrong kind, gives no link.
QUrl webPage(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const bool usable =
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.host().isEmpty();
    return usable ? url : QUrl();
}

QUrl mailAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.scheme() == QLatin1String("mailto") && !url.path().isEmpty() ? url : QUrl();
}

QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

} // namespace

AboutView::Addresses AboutView::Addresses::fromBuild()
{
    return {BuildInfo::webAddress(), BuildInfo::supportAddress()};
}

AboutView::AboutView(const QVariantMap& info, const Addresses& addresses, QWidget* parent)
    : QWidget(parent)
    , version_(ApplicationVersion::from(info).version)
    , build_(ApplicationVersion::from(info).build)
    , websiteURL_(webPage(addresses.website))
    , supportURL_(mailAddress(addresses.support))
{
    setFixedSize(kWidth, kHeight);
    auto* background = new OrvellaWindowBackground(this);
    background->setGeometry(rect());
    background->lower();

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 32, 0, 24);
    stack->setSpacing(0);

    auto* identity = new QVBoxLayout;
    identity->setSpacing(14);
    identity->addWidget(new OrvellaAppIcon(96, this), 0, Qt::AlignHCenter);

    QFont nameFont = Typography::systemFont(28, QFont::Bold, QFont());
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    identity->addWidget(centredLabel(QStringLiteral("Orvella"), nameFont, OrvellaColor::textPrimary(), this), 0,
                        Qt::AlignHCenter);

    QLabel* capsule = centredLabel(versionText(), Typography::systemFont(11, QFont::Medium, QFont()),
                                   OrvellaColor::textSecondary(), this);
    capsule->setObjectName(QStringLiteral("versionCapsule"));
    capsule->setStyleSheet(QStringLiteral("QLabel#versionCapsule { background: %1; color: %2; border-radius: 8px;"
                                          " padding: 3px 10px; }")
                               .arg(rgba(OrvellaColor::surface()), rgba(OrvellaColor::textSecondary())));
    identity->addWidget(capsule, 0, Qt::AlignHCenter);

    QLabel* tagline =
        centredLabel(QStringLiteral("A glass-style music controller\nfor your menu bar."),
                     Typography::systemFont(13, QFont::Normal, QFont()), OrvellaColor::textSecondary(), this);
    tagline->setContentsMargins(0, 4, 0, 0);
    identity->addWidget(tagline, 0, Qt::AlignHCenter);
    stack->addLayout(identity);

    stack->addSpacing(12);
    stack->addStretch(1);

    auto* footer = new QVBoxLayout;
    footer->setSpacing(10);
    auto* platformLine = new QHBoxLayout;
    platformLine->setSpacing(6);
    platformLine->addStretch(1);
    platformLine->addWidget(centredLabel(QStringLiteral("\u2726"), Typography::systemFont(11, QFont::DemiBold, QFont()),
                                         QColor::fromRgbF(1.0f, 0.45f, 0.30f), this));
    platformLine->addWidget(centredLabel(QStringLiteral("Built natively for the Linux desktop"),
                                         Typography::systemFont(11, QFont::Medium, QFont()),
                                         OrvellaColor::textSecondary(), this));
    platformLine->addStretch(1);
    footer->addLayout(platformLine);
    footer->addWidget(centredLabel(QStringLiteral("Made by the Orvella team"),
                                   Typography::systemFont(10, QFont::Medium, QFont()), OrvellaColor::textMuted(), this),
                      0, Qt::AlignHCenter);

    // Whether the desktop could open the address is not reported to the user.
    if (!websiteURL_.isEmpty())
        website_ = linkButton(QStringLiteral("Website"), QStringLiteral("arrow.up.right"),
                              [this] { AppContext::current().platform().workspace->open(websiteURL_); });
    if (!supportURL_.isEmpty())
        support_ = linkButton(QStringLiteral("Support"), QStringLiteral("envelope"),
                              [this] { AppContext::current().platform().workspace->open(supportURL_); });
    if (website_ || support_) {
        auto* links = new QHBoxLayout;
        links->setSpacing(8);
        links->setContentsMargins(0, 6, 0, 0);
        links->addStretch(1);
        for (LinkChip* chip : {website_, support_})
            if (chip)
                links->addWidget(chip);
        links->addStretch(1);
        footer->addLayout(links);
    }
    stack->addLayout(footer);
}

QString AboutView::versionText() const { return ApplicationVersion{version_, build_}.displayText(); }

LinkChip* AboutView::linkButton(const QString& label, const QString& systemImage, std::function<void()> action)
{
    return new LinkChip(label, systemImage, std::move(action), this);
}
