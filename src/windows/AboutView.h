#pragma once

#include "windows/ApplicationVersion.h"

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

    // Where the two chips lead; an address that is unset, or not a web page
    // (https, http) and a mailto address respectively, shows no chip.
    struct Addresses {
        QString website;
        QString support;
        static Addresses fromBuild();
    };

    explicit AboutView(const QVariantMap& info = ApplicationVersion::applicationInfo(),
                       const Addresses& addresses = Addresses::fromBuild(), QWidget* parent = nullptr);

    const QString& version() const { return version_; }
    const QString& build() const { return build_; }
    const QUrl& websiteURL() const { return websiteURL_; }
    const QUrl& supportURL() const { return supportURL_; }
    QString versionText() const;
    // The chips; none while its address is unset.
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
