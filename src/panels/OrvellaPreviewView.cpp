#include "panels/OrvellaPreviewView.h"

#include "design/Painting.h"
#include "design/SystemSymbol.h"
#include "design/ThemeManager.h"
#include "design/Typography.h"
#include "nowplaying/NowPlayingService.h"
#include "nowplaying/TrackTimeText.h"
#include "online/LyricsService.h"
#include "panels/LyricLineSearch.h"
#include "panels/OrvellaGlassBackdrop.h"
#include "panels/ScrubModel.h"
#include "panels/TransportButton.h"
#include "platform/MainQueue.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString kNotPlaying = QStringLiteral("Not Playing");
constexpr double kSidePadding = 28;
constexpr double kTopPadding = 28;
constexpr double kBottomPadding = 24;
constexpr double kSpacing = 16;
constexpr double kContentWidth = OrvellaPreviewView::kWidth - 2 * kSidePadding;
constexpr double kLyricsInset = 14;
constexpr double kLyricsSpacing = 10;
constexpr double kTransportHeight = 56;
constexpr double kTransportGap = 24;

const Spring kBarSpring{0.32, 0.86, 0};
const Spring kLineSpring{0.55, 0.88, 0};

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// Outside texts are drawn as plain text on one line each.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// At most two lines wrapped to the width; a longer text ends the second line
// with an ellipsis.
QStringList wrapTwoLines(const QString& text, const QFont& font, double width)
{
    const QString plain = oneLine(text);
    QTextLayout layout(plain, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int secondStart = -1;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.isEmpty()) {
            lines.append(plain.mid(line.textStart(), line.textLength()).trimmed());
        } else {
            secondStart = line.textStart();
            break;
        }
    }
    layout.endLayout();
    if (secondStart >= 0)
        lines.append(QFontMetricsF(font).elidedText(plain.mid(secondStart).trimmed(), Qt::ElideRight, width));
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

// One lyric line: its look by state.
struct AppleMusicLyricRow {
    enum class State { past, active, future };

    struct Look {
        double opacity;
        int pixelSize;
        QFont::Weight weight;
        double scale;
    };
    static Look look(State state)
    {
        switch (state) {
        case State::active:
            return {1.0, 19, QFont::Bold, 1.0};
        case State::past:
            return {0.28, 12, QFont::DemiBold, 0.96};
        case State::future:
            break;
        }
        return {0.52, 12, QFont::DemiBold, 0.96};
    }

    // One line at the leading edge of `box`, cut with an ellipsis; scaled
    // about the leading edge.
    static void paint(QPainter& painter, const QRectF& box, const QString& text, State state, double fade)
    {
        const Look l = look(state);
        const QFont font = Typography::systemFont(l.pixelSize, l.weight, QFont());
        const QString shown = QFontMetricsF(font).elidedText(oneLine(text), Qt::ElideRight, box.width() / l.scale);
        painter.save();
        painter.translate(box.left(), box.center().y());
        painter.scale(l.scale, l.scale);
        painter.setFont(font);
        painter.setPen(Painting::white(l.opacity * std::clamp(fade, 0.0, 1.0)));
        const double h = lineHeight(font);
        painter.drawText(QRectF(0, -h / 2, box.width() / l.scale, h), Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter.restore();
    }
};

struct SlotSpec {
    AppleMusicLyricRow::State state;
    double height;
    double distance;
    const char* fallback;
};
constexpr SlotSpec kSlots[3] = {
    {AppleMusicLyricRow::State::past, 18, 12, "·"},
    {AppleMusicLyricRow::State::active, 28, 18, "♪"},
    {AppleMusicLyricRow::State::future, 18, 12, "·"},
};

TransportButton::Style buttonStyle(OrvellaPreviewView::TransportRole role)
{
    if (role == OrvellaPreviewView::TransportRole::playPause)
        return {22, 56, 0.16, true};
    return {18, 44, 0.08, false};
}

} // namespace

OrvellaPreviewView::OrvellaPreviewView(NowPlayingService* service, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , service_(service)
    , dismiss_(std::move(dismiss))
    , barActive_(0, [this] { update(); })
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    scrub_ = std::make_unique<ScrubModel>(
        [this](double seconds) {
            if (service_)
                service_->seekTo(seconds);
        },
        [this] {
            barActive_.moveTo(scrub_->isActive() ? 1 : 0, kBarSpring);
            update();
        });
    for (auto& slot : slots_)
        slot = std::make_unique<Crossfade<SlotRow>>(SlotRow{}, [this] { update(); });

    const std::array<TransportRole, 3> roles = {TransportRole::prev, TransportRole::playPause, TransportRole::next};
    for (size_t i = 0; i < roles.size(); ++i) {
        const TransportRole role = roles[i];
        const QString symbol = role == TransportRole::prev ? QStringLiteral("backward.fill")
            : role == TransportRole::next                  ? QStringLiteral("forward.fill")
                                                           : QStringLiteral("play.fill");
        auto* button = new TransportButton(
            buttonStyle(role), symbol,
            [this, role] {
                if (!service_)
                    return;
                if (role == TransportRole::prev)
                    service_->previousTrack();
                else if (role == TransportRole::next)
                    service_->nextTrack();
                else
                    service_->togglePlayPause();
            },
            this);
        button->onHoverReport = [this, role](bool inside) { hoverReport(role, inside); };
        button->onPressReport = [this, role](bool pressing) { pressReport(role, pressing); };
        buttons_[i] = button;
    }

    if (service_) {
        seenTitle_ = service_->title();
        seenArtist_ = service_->artist();
        connect(service_, &NowPlayingService::titleChanged, this, &OrvellaPreviewView::trackChanged);
        connect(service_, &NowPlayingService::artistChanged, this, &OrvellaPreviewView::trackChanged);
        connect(service_, &NowPlayingService::albumChanged, this, [this] {
            layoutContent();
            update();
        });
        connect(service_, &NowPlayingService::artworkChanged, this, qOverload<>(&QWidget::update));
        connect(service_, &NowPlayingService::durationChanged, this, qOverload<>(&QWidget::update));
        connect(service_, &NowPlayingService::elapsedChanged, this, [this] {
            updateLyrics();
            update();
        });
        connect(service_, &NowPlayingService::isPlayingChanged, this, &OrvellaPreviewView::updateTransport);
    }
    LyricsService& lyrics = LyricsService::shared();
    connect(&lyrics, &LyricsService::currentChanged, this, &OrvellaPreviewView::updateLyrics);
    connect(&lyrics, &LyricsService::isLoadingChanged, this, &OrvellaPreviewView::updateLyrics);
    connect(&ThemeManager::shared(), &ThemeManager::modeChanged, this, qOverload<>(&QWidget::update));

    layoutContent();
    updateLyrics();
    updateTransport();
}

OrvellaPreviewView::~OrvellaPreviewView() = default;

QString OrvellaPreviewView::lineText(int index, const QList<SyncedLyric>& lines, const QString& fallback)
{
    return LyricLineSearch::lineText(index, lines, fallback);
}

QSize OrvellaPreviewView::sizeHint() const { return QSize(int(kWidth), int(std::ceil(height_))); }

TransportButton* OrvellaPreviewView::transportButton(TransportRole role) const { return buttons_[size_t(role)]; }

void OrvellaPreviewView::layoutContent()
{
    const QString title = service_ ? service_->title() : kNotPlaying;
    const QString artist = service_ ? service_->artist() : QString();
    const QString album = service_ ? service_->album() : QString();
    const QFont titleFont = Typography::systemFont(20, QFont::DemiBold, QFont());
    const QFont artistFont = Typography::systemFont(14, QFont::Medium, QFont());
    const QFont albumFont = Typography::systemFont(12, QFont::Normal, QFont());
    const QFont timeFont = Typography::systemFont(11, QFont::Medium, QFont());

    double y = kTopPadding;
    artRect_ = QRectF((kWidth - kArtSide) / 2, y, kArtSide, kArtSide);
    y += kArtSide + kSpacing;
    lyricsRect_ = QRectF(kSidePadding, y, kContentWidth, kLyricsHeight);
    y += kLyricsHeight + kSpacing;

    titleLines_ = wrapTwoLines(title, titleFont, kContentWidth);
    titleRect_ = QRectF(kSidePadding, y, kContentWidth, lineHeight(titleFont) * titleLines_.size());
    y = titleRect_.bottom();
    artistLine_ = artist.isEmpty()
        ? QString()
        : QFontMetricsF(artistFont).elidedText(oneLine(artist), Qt::ElideRight, kContentWidth);
    artistRect_ = QRectF();
    if (!artist.isEmpty()) {
        artistRect_ = QRectF(kSidePadding, y + 4, kContentWidth, lineHeight(artistFont));
        y = artistRect_.bottom();
    }
    albumLine_ = album.isEmpty() ? QString()
                                 : QFontMetricsF(albumFont).elidedText(oneLine(album), Qt::ElideRight, kContentWidth);
    albumRect_ = QRectF();
    if (!album.isEmpty()) {
        albumRect_ = QRectF(kSidePadding, y + 4, kContentWidth, lineHeight(albumFont));
        y = albumRect_.bottom();
    }
    y += kSpacing;
    bandRect_ = QRectF(kSidePadding, y, kContentWidth, kBandHeight);
    y += kBandHeight + 6;
    timeRowRect_ = QRectF(kSidePadding, y, kContentWidth, lineHeight(timeFont));
    y = timeRowRect_.bottom() + kSpacing + 4;
    transportTop_ = y;
    y += kTransportHeight + kBottomPadding;
    height_ = y;

    // The row is centred: 44, 56 and 44 wide with 24 between.
    const double rowWidth = 44 + 56 + 44 + 2 * kTransportGap;
    double x = (kWidth - rowWidth) / 2;
    for (TransportButton* button : buttons_) {
        const double diameter = button->style().diameter;
        const QPointF centre(x + diameter / 2, transportTop_ + kTransportHeight / 2);
        const QSize size = button->sizeHint();
        button->setGeometry(int(std::lround(centre.x() - size.width() / 2.0)),
                            int(std::lround(centre.y() - size.height() / 2.0)), size.width(), size.height());
        x += diameter + kTransportGap;
    }
    resize(sizeHint());
}

// Lyrics requests

void OrvellaPreviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (service_) {
        seenTitle_ = service_->title();
        seenArtist_ = service_->artist();
    }
    requestLyrics();
}

void OrvellaPreviewView::trackChanged()
{
    layoutContent();
    update();
    // A player sets title, artist and album one after another: one look once
    // they are all in.
    if (trackCheckPending_)
        return;
    trackCheckPending_ = true;
    dispatchMain(this, [this] { checkTrackForLyrics(); });
}

void OrvellaPreviewView::checkTrackForLyrics()
{
    trackCheckPending_ = false;
    if (!service_)
        return;
    const QString title = service_->title();
    const QString artist = service_->artist();
    if (title == seenTitle_ && artist == seenArtist_)
        return;
    seenTitle_ = title;
    seenArtist_ = artist;
    if (shownOnce_)
        requestLyrics();
}

void OrvellaPreviewView::requestLyrics()
{
    if (!service_ || service_->title() == kNotPlaying)
        return;
    LyricsService::shared().fetch(service_->title(), service_->artist(), service_->album());
}

// Lyrics block

void OrvellaPreviewView::updateLyrics()
{
    const LyricsService& lyrics = LyricsService::shared();
    const std::optional<Lyrics>& current = lyrics.current();
    const QList<SyncedLyric> lines = current ? current->synced : QList<SyncedLyric>();
    if (lines.isEmpty()) {
        showingLines_ = false;
        if (lyrics.isLoading())
            placeholder_ = tr("Loading lyrics…");
        else if (current && current->plain && !current->plain->isEmpty())
            placeholder_ = tr("Lyrics not synced");
        else
            placeholder_ = tr("No lyrics available");
        update();
        return;
    }
    const int active = LyricLineSearch::activeIndex(lines, service_ ? service_->elapsed() : 0);
    const bool animate = showingLines_;
    for (int k = 0; k < 3; ++k) {
        const int id = active - 1 + k;
        SlotRow row{lineText(id, lines, QString::fromUtf8(kSlots[k].fallback)), id};
        Crossfade<SlotRow>& slot = *slots_[size_t(k)];
        // A new line in a place slides in; the same line is updated in place.
        if (animate && slot.current().lineId != id)
            slot.replace(std::move(row), kLineSpring);
        else if (animate)
            slot.update(std::move(row));
        else
            slots_[size_t(k)] = std::make_unique<Crossfade<SlotRow>>(std::move(row), [this] { update(); });
    }
    showingLines_ = true;
    activeIndex_ = active;
    update();
}

std::optional<std::array<QString, 3>> OrvellaPreviewView::lyricSlotTexts() const
{
    if (!showingLines_)
        return std::nullopt;
    return std::array<QString, 3>{slots_[0]->current().text, slots_[1]->current().text, slots_[2]->current().text};
}

QString OrvellaPreviewView::placeholderText() const { return showingLines_ ? QString() : placeholder_; }

// Transport

void OrvellaPreviewView::updateTransport()
{
    const bool playing = service_ && service_->isPlaying();
    buttons_[size_t(TransportRole::playPause)]->setSymbol(playing ? QStringLiteral("pause.fill")
                                                                  : QStringLiteral("play.fill"));
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const auto role = TransportRole(i);
        buttons_[i]->setHovered(hoveringButton_ == role);
        buttons_[i]->setPressed(pressingButton_ == role);
    }
}

void OrvellaPreviewView::hoverReport(TransportRole role, bool inside)
{
    if (inside)
        hoveringButton_ = role;
    else if (hoveringButton_ == role)
        hoveringButton_.reset(); // a late leave must not clear the newer hover
    updateTransport();
}

void OrvellaPreviewView::pressReport(TransportRole role, bool pressing)
{
    if (pressing)
        pressingButton_ = role;
    else if (pressingButton_ == role)
        pressingButton_.reset();
    updateTransport();
}

// Scrubbing

double OrvellaPreviewView::bandX(QPointF position) const
{
    return std::clamp(position.x() - bandRect_.left(), 0.0, bandRect_.width());
}

QString OrvellaPreviewView::elapsedText() const
{
    const double elapsed = service_ ? service_->elapsed() : 0;
    const double duration = service_ ? service_->duration() : 0;
    return TrackTimeText::minutesSeconds(scrub_->shownTime(elapsed, duration));
}

QString OrvellaPreviewView::remainingText() const { return service_ ? service_->timeRemainingText() : QString(); }

void OrvellaPreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !bandRect_.contains(event->position())) {
        QWidget::mousePressEvent(event);
        return;
    }
    scrub_->setHovering(true);
    scrub_->dragChanged(bandX(event->position()), bandRect_.width(), service_ ? service_->duration() : 0);
    dragging_ = true;
}

void OrvellaPreviewView::mouseMoveEvent(QMouseEvent* event)
{
    scrub_->setHovering(bandRect_.contains(event->position()));
    if (dragging_)
        scrub_->dragChanged(bandX(event->position()), bandRect_.width(), service_ ? service_->duration() : 0);
}

void OrvellaPreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    // The length as it is now: a track change during the drag seeks in the new track.
    scrub_->dragEnded(bandX(event->position()), bandRect_.width(), service_ ? service_->duration() : 0);
    scrub_->setHovering(bandRect_.contains(event->position()));
}

void OrvellaPreviewView::leaveEvent(QEvent*)
{
    if (!dragging_)
        scrub_->setHovering(false);
}

// Painting

void OrvellaPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintBackground(painter);
    paintArt(painter);
    paintLyrics(painter);
    paintMetadata(painter);
    paintProgress(painter);
}

void OrvellaPreviewView::paintBackground(QPainter& painter) const
{
    const QRectF bounds(0, 0, kWidth, height_);
    const QPainterPath shape = Painting::continuousRoundedRect(bounds, kCornerRadius);
    painter.save();
    painter.setClipPath(shape);
    OrvellaGlassBackdrop{OrvellaGlassBackdrop::Material::hudWindow, OrvellaGlassBackdrop::BlendingMode::behindWindow}
        .paint(painter, bounds);
    painter.fillRect(bounds, Painting::black(0.18));
    const QRectF sheen(0, 0, kWidth, 32);
    painter.fillRect(sheen, Painting::verticalGradient(sheen, {{0.0, Painting::white(0.12)}, {1.0, Qt::transparent}}));
    painter.restore();
    Painting::strokeInnerBorder(
        painter, [](const QRectF& r) { return Painting::continuousRoundedRect(r, kCornerRadius); }, bounds, 0.5,
        Painting::white(0.18));
}

void OrvellaPreviewView::paintArt(QPainter& painter)
{
    const auto shape = [](const QRectF& r) { return Painting::continuousRoundedRect(r, 16); };
    // The art's shadow has one shape; it is blurred once per pixel ratio.
    const qreal ratio = Painting::devicePixelRatio(painter);
    if (artShadow_.isNull() || artShadowRatio_ != ratio) {
        QImage layer = Painting::makeLayer(QRectF(QPointF(), artRect_.size()), ratio);
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape(QRectF(QPointF(), artRect_.size())), Qt::black);
        p.end();
        artShadow_ = Painting::shadowOf(layer, Painting::black(0.45), 24, &artShadowMargin_);
        artShadowRatio_ = ratio;
    }
    painter.drawImage(artRect_.topLeft() + QPointF(-artShadowMargin_, 10 - artShadowMargin_), artShadow_);

    painter.save();
    painter.setClipPath(shape(artRect_));
    const std::optional<QImage> artwork = service_ ? service_->artwork() : std::nullopt;
    if (artwork && !artwork->isNull() && artwork->width() > 0 && artwork->height() > 0) {
        // Fills the square, aspect kept; the overflow is clipped.
        const double scale = std::max(artRect_.width() / artwork->width(), artRect_.height() / artwork->height());
        const QSizeF drawn(artwork->width() * scale, artwork->height() * scale);
        const QRectF target(artRect_.center().x() - drawn.width() / 2, artRect_.center().y() - drawn.height() / 2,
                            drawn.width(), drawn.height());
        painter.drawImage(target, *artwork);
    } else {
        painter.fillRect(artRect_, Painting::white(0.06));
        SystemSymbol::draw(painter, QStringLiteral("music.note"), artRect_.center(), 64, QFont::Light,
                           Painting::white(0.35));
    }
    painter.restore();
    Painting::strokeInnerBorder(painter, shape, artRect_, 0.5, Painting::white(0.15));
}

void OrvellaPreviewView::paintLyrics(QPainter& painter)
{
    if (!showingLines_) {
        painter.save();
        const bool missing = placeholder_ == tr("No lyrics available");
        const QFont font = Typography::systemFont(missing ? 12 : 13, QFont::Medium, QFont());
        const double textHeight = lineHeight(font);
        const double symbolHeight = missing ? 22 : 0;
        const double total = textHeight + (missing ? symbolHeight + 6 : 0);
        double y = lyricsRect_.center().y() - total / 2;
        if (missing) {
            SystemSymbol::draw(painter, QStringLiteral("quote.bubble"), QPointF(lyricsRect_.center().x(), y + 11), 22,
                               QFont::Light, Painting::white(0.3));
            y += symbolHeight + 6;
        }
        painter.setFont(font);
        painter.setPen(Painting::white(missing ? 0.4 : 0.55));
        painter.drawText(QRectF(lyricsRect_.left(), y, lyricsRect_.width(), textHeight), Qt::AlignCenter, placeholder_);
        painter.restore();
        return;
    }
    const double total = 18 + 28 + 18 + 2 * kLyricsSpacing;
    double y = lyricsRect_.center().y() - total / 2;
    const double left = lyricsRect_.left() + kLyricsInset;
    const double width = lyricsRect_.width() - 2 * kLyricsInset;
    for (int k = 0; k < 3; ++k) {
        const SlotSpec& spec = kSlots[k];
        Crossfade<SlotRow>& slot = *slots_[size_t(k)];
        slot.settle();
        const QRectF box(left, y, width, spec.height);
        painter.save();
        painter.setClipRect(box);
        const double progress = slot.outgoing() ? slot.incomingOpacity() : 1.0;
        if (const auto& outgoing = slot.outgoing())
            AppleMusicLyricRow::paint(painter, box.translated(0, -spec.distance * progress), outgoing->text, spec.state,
                                      1.0 - progress);
        AppleMusicLyricRow::paint(painter, box.translated(0, spec.distance * (1.0 - progress)), slot.current().text,
                                  spec.state, progress);
        painter.restore();
        y += spec.height + kLyricsSpacing;
    }
}

void OrvellaPreviewView::paintMetadata(QPainter& painter) const
{
    painter.save();
    const QFont titleFont = Typography::systemFont(20, QFont::DemiBold, QFont());
    painter.setFont(titleFont);
    painter.setPen(Painting::white(1.0));
    const double titleLine = lineHeight(titleFont);
    for (int i = 0; i < titleLines_.size(); ++i)
        painter.drawText(QRectF(titleRect_.left(), titleRect_.top() + i * titleLine, titleRect_.width(), titleLine),
                         Qt::AlignHCenter | Qt::AlignVCenter, titleLines_[i]);
    if (!artistLine_.isEmpty()) {
        painter.setFont(Typography::systemFont(14, QFont::Medium, QFont()));
        painter.setPen(Painting::white(0.78));
        painter.drawText(artistRect_, Qt::AlignHCenter | Qt::AlignVCenter, artistLine_);
    }
    if (!albumLine_.isEmpty()) {
        painter.setFont(Typography::systemFont(12, QFont::Normal, QFont()));
        painter.setPen(Painting::white(0.5));
        painter.drawText(albumRect_, Qt::AlignHCenter | Qt::AlignVCenter, albumLine_);
    }
    painter.restore();
}

void OrvellaPreviewView::paintProgress(QPainter& painter)
{
    const double elapsed = service_ ? service_->elapsed() : 0;
    const double duration = service_ ? service_->duration() : 0;
    painter.save();
    painter.setOpacity(service_ && service_->title() == kNotPlaying ? 0.3 : 1.0);

    const double a = std::clamp(barActive_.value(), 0.0, 1.0);
    const double w = bandRect_.width();
    const double fill = std::clamp(scrub_->shownFraction(elapsed, duration) * w, 0.0, w);
    const double h = mixValues(3, 5, barActive_.value());
    const double k = mixValues(0, 11, barActive_.value());
    const double midY = bandRect_.center().y();
    const auto capsule = [](const QRectF& r) {
        QPainterPath path;
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        return path;
    };
    painter.fillPath(capsule(QRectF(bandRect_.left(), midY - h / 2, w, h)), Painting::white(mixValues(0.14, 0.2, a)));
    if (fill > 0)
        painter.fillPath(capsule(QRectF(bandRect_.left(), midY - h / 2, fill, h)),
                         Painting::white(mixValues(0.85, 0.95, a)));
    if (k > 0.01 && a > 0) {
        const QRectF knob(bandRect_.left() + fill - k / 2, midY - k / 2, k, k);
        painter.save();
        painter.setOpacity(painter.opacity() * a);
        Painting::drawWithShadow(painter, knob.adjusted(-1, -1, 1, 1), Painting::black(0.35), 4, QPointF(0, 1),
                                 [&](QPainter& p) {
                                     p.setRenderHint(QPainter::Antialiasing);
                                     p.setPen(Qt::NoPen);
                                     p.setBrush(Qt::white);
                                     p.drawEllipse(knob);
                                 });
        painter.restore();
    }

    painter.setFont(Typography::systemFont(11, QFont::Medium, QFont()));
    painter.setPen(Painting::white(0.55));
    painter.drawText(timeRowRect_, Qt::AlignLeft | Qt::AlignVCenter, elapsedText());
    painter.drawText(timeRowRect_, Qt::AlignRight | Qt::AlignVCenter, remainingText());
    painter.restore();
}
