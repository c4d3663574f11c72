#include "windows/AboutView.h"

#include "design/OrvellaAppIcon.h"
#include "design/OrvellaColor.h"
#include "design/OrvellaWindowBackground.h"
#include "platform/AppContext.h"
#include "platform/BuildInfo.h"
#include "platform/Workspace.h"
#include "windows/LinkChip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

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

QFont systemFont(int pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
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

    QFont nameFont = systemFont(28, QFont::Bold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    identity->addWidget(textLabel(QStringLiteral("Orvella"), nameFont, OrvellaColor::textPrimary(), this), 0,
                        Qt::AlignHCenter);

    QLabel* capsule = textLabel(versionText(), systemFont(11, QFont::Medium), OrvellaColor::textSecondary(), this);
    capsule->setObjectName(QStringLiteral("versionCapsule"));
    capsule->setStyleSheet(QStringLiteral("QLabel#versionCapsule { background: %1; color: %2; border-radius: 8px;"
                                          " padding: 3px 10px; }")
                               .arg(rgba(OrvellaColor::surface()), rgba(OrvellaColor::textSecondary())));
    identity->addWidget(capsule, 0, Qt::AlignHCenter);

    QLabel* tagline = textLabel(QStringLiteral("A glass-style music controller\nfor your menu bar."),
                                systemFont(13, QFont::Normal), OrvellaColor::textSecondary(), this);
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
    platformLine->addWidget(textLabel(QStringLiteral("\u2726"), systemFont(11, QFont::DemiBold),
                                      QColor::fromRgbF(1.0f, 0.45f, 0.30f), this));
    platformLine->addWidget(textLabel(QStringLiteral("Built natively for the Linux desktop"),
                                      systemFont(11, QFont::Medium), OrvellaColor::textSecondary(), this));
    platformLine->addStretch(1);
    footer->addLayout(platformLine);
    footer->addWidget(textLabel(QStringLiteral("Made by the Orvella team"), systemFont(10, QFont::Medium),
                                OrvellaColor::textMuted(), this),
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
