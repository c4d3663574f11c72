#pragma once

#include <QUrl>
#include <QVariantMap>
#include <QWidget>

class LinkChip;
class QLabel;

// The About window's content: icon, name, version, tagline, footer and links.
class AboutView : public QWidget {
public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 380;
    static inline const QString kVersionKey = QStringLiteral("version");
    static inline const QString kBuildKey = QStringLiteral("build");
    static inline const QString kWebsite = QStringLiteral("https://orvella.app");
    static inline const QString kSupportMail = QStringLiteral("mailto:support@orvella.app");

    // The running application's version values (absent ones are left out).
    static QVariantMap applicationInfo();

    explicit AboutView(const QVariantMap& info = applicationInfo(), QWidget* parent = nullptr);

    const QString& version() const { return version_; }
    const QString& build() const { return build_; }
    const QUrl& websiteURL() const { return websiteURL_; }
    const QUrl& supportURL() const { return supportURL_; }
    QString versionText() const;
    LinkChip* websiteChip() const { return website_; }
    LinkChip* supportChip() const { return support_; }

private:
    LinkChip* linkButton(const QString& label, const QString& systemImage, std::function<void()> action);

    QString version_;
    QString build_;
    QUrl websiteURL_;
    QUrl supportURL_;
    LinkChip* website_ = nullptr;
    LinkChip* support_ = nullptr;
};
