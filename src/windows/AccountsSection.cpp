#include "windows/AccountsSection.h"

#include "design/OrvellaColor.h"
#include "design/SystemSymbol.h"
#include "design/Typography.h"
#include "online/SpotifyAuthManager.h"
#include "windows/SettingsGroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A named glyph drawn like a character of the given point size.
class SymbolView final : public QWidget {
public:
    SymbolView(double pointSize, QWidget* parent)
        : QWidget(parent)
        , pointSize_(pointSize)
    {
        setFixedSize(int(std::ceil(pointSize_ * 1.2)), int(std::ceil(pointSize_ * 1.2)));
    }

    const QString& name() const { return name_; }
    void setSymbol(const QString& name, const QColor& color)
    {
        name_ = name;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SystemSymbol::draw(painter, name_, QRectF(rect()).center(), pointSize_, QFont::Normal, color_);
    }

private:
    double pointSize_;
    QString name_;
    QColor color_;
};

const QColor kSystemGreen(48, 209, 88);

} // namespace

AccountsSection::AccountsSection(SpotifyAuthManager& spotify, QWidget* parent)
    : SettingsPage(QStringLiteral("Accounts"),
                   QStringLiteral("Connect streaming services for richer playback metadata."), parent)
    , spotify_(spotify)
{
    if (!spotify_.isConfigured()) {
        SettingsGroup* group = addGroup(
            QStringLiteral("Spotify"),
            QStringLiteral(
                "This build of Orvella doesn't ship with a Spotify Client ID. Account connection is disabled."));
        auto* line = new QWidget(group->card());
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* symbol = new SymbolView(13, line);
        symbol->setSymbol(QStringLiteral("exclamationmark.circle"), OrvellaColor::textMuted());
        symbol_ = symbol;
        row->addWidget(symbol, 0, Qt::AlignVCenter);
        status_ = SettingsGroup::textLabel(QStringLiteral("Not configured"), Typography::systemFont(13, QFont::Normal),
                                           OrvellaColor::textMuted(), line);
        row->addWidget(status_, 0, Qt::AlignVCenter);
        row->addStretch(1);
        group->addRow(line);
        finish();
        return;
    }

    SettingsGroup* group = addGroup(
        QStringLiteral("Spotify"),
        QStringLiteral("Enables the Up Next queue when Spotify is the active player, plus track-link copying for "
                       "Spotify tracks. Uses OAuth with PKCE \u2014 your credentials never touch Orvella directly."));
    spotifyRow_ = new QWidget(group->card());
    spotifyRow_->setObjectName(QStringLiteral("spotifyRow"));
    auto* row = new QHBoxLayout(spotifyRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    symbol_ = new SymbolView(16, spotifyRow_);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    status_ = SettingsGroup::textLabel(QString(), Typography::systemFont(13, QFont::DemiBold),
                                       OrvellaColor::textPrimary(), spotifyRow_);
    detail_ = SettingsGroup::textLabel(QString(), Typography::systemFont(11, QFont::Normal),
                                       OrvellaColor::textSecondary(), spotifyRow_);
    lines->addWidget(status_);
    lines->addWidget(detail_);
    row->addLayout(lines);
    row->addStretch(1);
    button_ = SettingsGroup::pushButton(QString(), SettingsGroup::ButtonStyle::prominent,
                                        SettingsGroup::ControlSize::small, spotifyRow_);
    button_->setObjectName(QStringLiteral("spotifyConnect"));
    row->addWidget(button_, 0, Qt::AlignVCenter);
    group->addRow(spotifyRow_);
    // Decided by the state at the moment of the click, not when drawn.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (spotify_.isAuthorized())
            spotify_.disconnect();
        else
            spotify_.startAuthorization();
    });
    connect(&spotify_, &SpotifyAuthManager::isAuthorizedChanged, this, [this] { showState(); });
    showState();
    finish();
}

QString AccountsSection::statusSymbol() const
{
    return symbol_ ? static_cast<SymbolView*>(symbol_)->name() : QString();
}

void AccountsSection::showState()
{
    const bool connected = spotify_.isAuthorized();
    static_cast<SymbolView*>(symbol_)->setSymbol(connected ? QStringLiteral("checkmark.circle.fill")
                                                           : QStringLiteral("circle"),
                                                 connected ? kSystemGreen : OrvellaColor::textMuted());
    status_->setText(connected ? QStringLiteral("Connected") : QStringLiteral("Not connected"));
    detail_->setText(connected ? QStringLiteral("Orvella has read access to your queue.")
                               : QStringLiteral("Click Connect to authorize via Spotify's website."));
    button_->setText(connected ? QStringLiteral("Disconnect") : QStringLiteral("Connect\u2026"));
}
