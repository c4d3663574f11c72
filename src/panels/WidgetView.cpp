#include "panels/WidgetView.h"

#include "design/Painting.h"
#include "design/SystemSymbol.h"
#include "design/Typography.h"
#include "nowplaying/NowPlayingService.h"
#include "nowplaying/TrackTimeText.h"
#include "online/LyricsService.h"
#include "panels/LyricLineSearch.h"
#include "panels/OrvellaGlassBackdrop.h"
#include "panels/TransportButton.h"
#include "panels/WidgetManager.h"
#include "platform/MainQueue.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QString kNotPlaying = QStringLiteral("Not Playing");
const Spring kActiveSpring{0.3, 0.85, 0};

const QFont& titleFont()
{
    static const QFont font = Typography::systemFont(13, QFont::DemiBold, QFont());
    return font;
}
const QFont& artistFont()
{
    static const QFont font = Typography::systemFont(11, QFont::Medium, QFont());
    return font;
}
const QFont& lyricFont()
{
    static const QFont font = Typography::systemFont(11, QFont::DemiBold, QFont());
    return font;
}
const QFont& timeFont()
{
    static const QFont font = Typography::systemFont(9, QFont::Medium, QFont());
    return font;
}

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

void drawLine(QPainter& painter, const QString& text, const QFont& font, const QColor& color, const QRectF& rect,
              Qt::Alignment alignment = Qt::AlignLeft)
{
    if (text.isEmpty() || color.alpha() == 0)
        return;
    painter.setFont(font);
    painter.setPen(color);
    // Plain text, cut at its end: track data never reads as markup.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

QRectF capsule(double x, double centreY, double width, double height)
{
    return QRectF(x, centreY - height / 2, width, height);
}

} // namespace

WidgetView::WidgetView(NowPlayingService& service, QWidget* parent)
    : QWidget(parent)
    , service_(&service)
    , scrub_(
          [this](double seconds) {
              if (service_)
                  service_->seekTo(seconds);
          },
          [this] {
              progressActive_.moveTo(scrub_.isActive() ? 1 : 0, kActiveSpring);
              update();
          })
    , progressActive_(0, [this] { update(); })
    , closeOpacity_(0, [this] { update(); })
    , lyric_(kNoLyric, [this] { update(); })
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);

    const auto makeButton = [this](Control role, double symbolSize, double diameter, double fill, bool big,
                                   const QString& symbol, void (NowPlayingService::*command)()) {
        auto* button = new TransportButton(
            TransportButton::Style{symbolSize, diameter, fill, big}, symbol,
            [this, command] {
                if (service_)
                    (service_.data()->*command)();
            },
            this);
        button->onHoverReport = [this, role](bool inside) { buttonHover(role, inside); };
        button->onPressReport = [this, role](bool pressing) { buttonPress(role, pressing); };
        button->installEventFilter(this);
        return button;
    };
    prev_ = makeButton(Control::prev, 11, kSmallDiameter, 0.08, false, QStringLiteral("backward.fill"),
                       &NowPlayingService::previousTrack);
    play_ = makeButton(Control::play, 13, kBigDiameter, 0.16, true, QStringLiteral("play.fill"),
                       &NowPlayingService::togglePlayPause);
    next_ = makeButton(Control::next, 11, kSmallDiameter, 0.08, false, QStringLiteral("forward.fill"),
                       &NowPlayingService::nextTrack);

    WidgetManager& widget = WidgetManager::shared();
    // A widget closed from its own close button leaves the gate shut; a new
    // one starts with its background draggable.
    if (!widget.allowWindowDrag())
        widget.setAllowWindowDrag(true);

    lyricSwitch_ = widget.showLyric();
    seenTitle_ = service.title();
    seenArtist_ = service.artist();
    lyric_.update(lyricLineText());

    const auto redraw = [this] { refresh(); };
    connect(&service, &NowPlayingService::titleChanged, this, [this] {
        trackMaybeChanged();
        refresh();
    });
    connect(&service, &NowPlayingService::artistChanged, this, [this] {
        trackMaybeChanged();
        refresh();
    });
    connect(&service, &NowPlayingService::albumChanged, this, redraw);
    connect(&service, &NowPlayingService::artworkChanged, this, redraw);
    connect(&service, &NowPlayingService::durationChanged, this, redraw);
    connect(&service, &NowPlayingService::elapsedChanged, this, redraw);
    connect(&service, &NowPlayingService::isPlayingChanged, this, redraw);
    for (auto changed :
         {&WidgetManager::showArtworkChanged, &WidgetManager::showTitleChanged, &WidgetManager::showArtistChanged,
          &WidgetManager::showProgressChanged, &WidgetManager::showTransportChanged})
        connect(&widget, changed, this, redraw);
    connect(&widget, &WidgetManager::showLyricChanged, this, [this](bool on) {
        const bool turnedOn = on && !lyricSwitch_;
        lyricSwitch_ = on;
        if (turnedOn)
            requestLyrics();
        refresh();
    });
    connect(&LyricsService::shared(), &LyricsService::currentChanged, this, redraw);
    refresh();
}

WidgetView::~WidgetView() = default;

bool WidgetView::hasTrack() const { return service_ && service_->title() != kNotPlaying; }

WidgetView::Elements WidgetView::elements() const
{
    const WidgetManager& widget = WidgetManager::shared();
    const bool track = hasTrack();
    Elements e;
    e.artwork = widget.showArtwork();
    e.title = widget.showTitle();
    e.artist = widget.showArtist() && track && service_ && !service_->artist().isEmpty();
    e.lyric = widget.showLyric() && track;
    e.progress = widget.showProgress() && track;
    e.transport = widget.showTransport();
    return e;
}

WidgetView::Layout WidgetView::layoutFor(QSizeF size, const Elements& e)
{
    Layout out;
    out.close = QRectF(size.width() - kCloseInset - kCloseSide, kCloseInset, kCloseSide, kCloseSide);
    const double left = kPadding;
    const double width = std::max(0.0, size.width() - 2 * kPadding);
    double y = kPadding;

    // The main row: artwork, the text lines, and a spacer that keeps them leading.
    const double titleHeight = lineHeight(titleFont());
    const double artistHeight = lineHeight(artistFont());
    const double lyricHeight = kLyricTopPadding + lineHeight(lyricFont());
    double textHeight = 0;
    int lines = 0;
    for (const auto& [shown, height] :
         {std::pair{e.title, titleHeight}, std::pair{e.artist, artistHeight}, std::pair{e.lyric, lyricHeight}}) {
        if (!shown)
            continue;
        textHeight += (lines++ > 0 ? kLineSpacing : 0) + height;
    }
    const double rowHeight = std::max(e.artwork ? kArtworkSide : 0.0, textHeight);
    double textLeft = left;
    if (e.artwork) {
        out.artwork = QRectF(left, y + (rowHeight - kArtworkSide) / 2, kArtworkSide, kArtworkSide);
        textLeft += kArtworkSide + kRowSpacing;
    }
    const double textWidth = std::max(0.0, left + width - kRowSpacing - textLeft);
    double ty = y + (rowHeight - textHeight) / 2;
    int placed = 0;
    const auto place = [&](bool shown, double height, std::optional<QRectF>& slot, double topPadding) {
        if (!shown)
            return;
        if (placed++ > 0)
            ty += kLineSpacing;
        slot = QRectF(textLeft, ty + topPadding, textWidth, height - topPadding);
        ty += height;
    };
    place(e.title, titleHeight, out.title, 0);
    place(e.artist, artistHeight, out.artist, 0);
    place(e.lyric, lyricHeight, out.lyric, kLyricTopPadding);
    y += rowHeight;

    if (e.progress) {
        y += kSectionSpacing;
        out.bar = QRectF(left, y, width, kBarAreaHeight);
        y += kBarAreaHeight + kTimeSpacing;
        const double timeHeight = lineHeight(timeFont());
        out.times = QRectF(left, y, width, timeHeight);
        y += timeHeight;
    }
    if (e.transport) {
        y += kSectionSpacing;
        const double total = 2 * kSmallDiameter + kBigDiameter + 2 * kTransportSpacing;
        const double x = left + width / 2 - total / 2;
        const double small = (kBigDiameter - kSmallDiameter) / 2;
        out.prev = QRectF(x, y + small, kSmallDiameter, kSmallDiameter);
        out.play = QRectF(x + kSmallDiameter + kTransportSpacing, y, kBigDiameter, kBigDiameter);
        out.next = QRectF(x + kSmallDiameter + kBigDiameter + 2 * kTransportSpacing, y + small, kSmallDiameter,
                          kSmallDiameter);
    }
    return out;
}

WidgetView::Control WidgetView::controlAt(QPointF at) const
{
    const Layout layout = currentLayout();
    // The close button sits over everything else.
    if (layout.close.contains(at))
        return Control::close;
    if (layout.bar && layout.bar->contains(at))
        return Control::progress;
    for (const auto& [rect, role] : {std::pair{layout.prev, Control::prev}, std::pair{layout.play, Control::play},
                                     std::pair{layout.next, Control::next}}) {
        // The disc's square, as the button itself counts the pointer.
        if (rect && rect->contains(at))
            return role;
    }
    return Control::none;
}

TransportButton* WidgetView::transportButton(Control role) const
{
    switch (role) {
    case Control::prev:
        return prev_;
    case Control::play:
        return play_;
    case Control::next:
        return next_;
    default:
        return nullptr;
    }
}

QString WidgetView::lyricLineText(const std::optional<Lyrics>& lyrics, double elapsed)
{
    if (!lyrics || lyrics->synced.isEmpty())
        return kNoLyric;
    const int index = LyricLineSearch::activeIndex(lyrics->synced, elapsed);
    return LyricLineSearch::lineText(index, lyrics->synced, kNoLyric);
}

QString WidgetView::lyricLineText() const
{
    return lyricLineText(LyricsService::shared().current(), service_ ? service_->elapsed() : 0);
}

QString WidgetView::elapsedText() const
{
    if (!service_)
        return TrackTimeText::minutesSeconds(0);
    return TrackTimeText::minutesSeconds(scrub_.shownTime(service_->elapsed(), service_->duration()));
}

void WidgetView::refresh()
{
    const QString line = lyricLineText();
    if (line != lyric_.current())
        lyric_.replace(line, EaseCurve::easeInOut(kLyricFade));
    if (service_)
        play_->setSymbol(service_->isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    placeButtons();
    update();
}

void WidgetView::placeButtons()
{
    const Layout layout = currentLayout();
    for (const auto& [button, rect] :
         {std::pair{prev_, layout.prev}, std::pair{play_, layout.play}, std::pair{next_, layout.next}}) {
        button->setVisible(rect.has_value());
        if (!rect)
            continue;
        const QSize side = button->sizeHint();
        const QPointF centre = rect->center();
        button->setGeometry(QRect(int(std::lround(centre.x() - side.width() / 2.0)),
                                  int(std::lround(centre.y() - side.height() / 2.0)), side.width(), side.height()));
    }
}

void WidgetView::resizeEvent(QResizeEvent*) { placeButtons(); }

void WidgetView::showEvent(QShowEvent*)
{
    if (shownOnce_)
        return;
    shownOnce_ = true;
    requestLyrics();
}

void WidgetView::trackMaybeChanged()
{
    // Title and artist arrive one after the other; the request waits for both.
    if (trackCheckQueued_)
        return;
    trackCheckQueued_ = true;
    dispatchMain(this, [this] {
        trackCheckQueued_ = false;
        if (!service_ || (service_->title() == seenTitle_ && service_->artist() == seenArtist_))
            return;
        seenTitle_ = service_->title();
        seenArtist_ = service_->artist();
        requestLyrics();
    });
}

void WidgetView::requestLyrics()
{
    if (!service_ || !WidgetManager::shared().showLyric() || !hasTrack())
        return;
    LyricsService::shared().fetch(service_->title(), service_->artist(), service_->album());
}

// Pointer

void WidgetView::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    closeOpacity_.moveTo(1, EaseCurve::easeOut(kCloseFade));
    pointerAt(event->position());
}

void WidgetView::leaveEvent(QEvent*)
{
    hovering_ = false;
    closeOpacity_.moveTo(0, EaseCurve::easeOut(kCloseFade));
    pointerAt(QPointF(-1, -1));
}

void WidgetView::pointerAt(QPointF at)
{
    const Control control = rect().contains(at.toPoint()) ? controlAt(at) : Control::none;
    // The discs report through their own widgets.
    pointerControl_ = control == Control::close || control == Control::progress ? control : Control::none;
    scrub_.setHovering(pointerControl_ == Control::progress);
    updateGate();
}

void WidgetView::updateGate()
{
    const bool open = pointerControl_ == Control::none && !hoveredButton_;
    if (open == gateOpen_)
        return;
    gateOpen_ = open;
    WidgetManager::shared().setAllowWindowDrag(open);
}

void WidgetView::buttonHover(Control role, bool inside)
{
    if (inside)
        hoveredButton_ = role;
    else if (hoveredButton_ == role)
        hoveredButton_.reset();
    for (const Control r : {Control::prev, Control::play, Control::next})
        transportButton(r)->setHovered(hoveredButton_ == r);
    updateGate();
}

void WidgetView::buttonPress(Control role, bool pressing)
{
    if (pressing)
        pressingButton_ = role;
    else if (pressingButton_ == role)
        pressingButton_.reset();
    for (const Control r : {Control::prev, Control::play, Control::next})
        transportButton(r)->setPressed(pressingButton_ == r);
}

bool WidgetView::eventFilter(QObject* watched, QEvent* event)
{
    // Inside a button's own area the pointer is off the bar and the close button.
    if (event->type() == QEvent::Enter && watched->isWidgetType()) {
        pointerControl_ = Control::none;
        scrub_.setHovering(false);
        updateGate();
    }
    return false;
}

void WidgetView::mousePressEvent(QMouseEvent* event)
{
    pointerAt(event->position());
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Layout layout = currentLayout();
    switch (controlAt(event->position())) {
    case Control::close:
        closePressed_ = true;
        return;
    case Control::progress:
        scrubbing_ = true;
        scrub_.dragChanged(event->position().x() - layout.bar->x(), layout.bar->width(),
                           service_ ? service_->duration() : 0);
        return;
    default:
        // The background: the window moves or resizes with it.
        event->ignore();
        return;
    }
}

void WidgetView::mouseMoveEvent(QMouseEvent* event)
{
    if (scrubbing_) {
        const Layout layout = currentLayout();
        if (layout.bar)
            scrub_.dragChanged(event->position().x() - layout.bar->x(), layout.bar->width(),
                               service_ ? service_->duration() : 0);
        return;
    }
    if (!closePressed_)
        pointerAt(event->position());
    // The window shows its resize cursor near the edges.
    event->ignore();
}

void WidgetView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Layout layout = currentLayout();
    if (scrubbing_) {
        scrubbing_ = false;
        const double x = layout.bar ? event->position().x() - layout.bar->x() : 0;
        scrub_.dragEnded(x, layout.bar ? layout.bar->width() : 0, service_ ? service_->duration() : 0);
        pointerAt(event->position());
        return;
    }
    if (closePressed_) {
        closePressed_ = false;
        pointerAt(event->position());
        if (layout.close.contains(event->position()))
            // Hiding the widget ends this view: not from inside its own event.
            dispatchMain(&WidgetManager::shared(), [] { WidgetManager::shared().disable(); });
        return;
    }
    event->ignore();
}

// Drawing

void WidgetView::paintEvent(QPaintEvent*)
{
    lyric_.settle();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The card and everything on it stay inside its rounded outline.
    painter.setClipPath(Painting::continuousRoundedRect(QRectF(rect()), kCardRadius));
    paintCard(painter);
    const Layout layout = currentLayout();
    if (layout.artwork)
        paintArtwork(painter, *layout.artwork);
    paintTexts(painter, layout);
    paintProgress(painter, layout);
    paintClose(painter, layout.close);
}

void WidgetView::paintCard(QPainter& painter) const
{
    const QRectF card(rect());
    OrvellaGlassBackdrop{OrvellaGlassBackdrop::Material::hudWindow, OrvellaGlassBackdrop::BlendingMode::behindWindow}
        .paint(painter, card);
    painter.fillRect(card, Painting::black(0.32));
    // A sheen along the top edge.
    const QRectF sheen(card.x(), card.y(), card.width(), 26);
    painter.fillRect(sheen, Painting::verticalGradient(sheen, {{0, Painting::white(0.14)}, {1, Qt::transparent}}));
    Painting::strokeInnerBorder(
        painter, [](const QRectF& r) { return Painting::continuousRoundedRect(r, kCardRadius); }, card, 0.5,
        Painting::white(0.16));
}

void WidgetView::paintArtwork(QPainter& painter, const QRectF& rect) const
{
    const auto shape = [](const QRectF& r) { return Painting::continuousRoundedRect(r, kArtworkRadius); };
    painter.save();
    painter.setClipPath(shape(rect), Qt::IntersectClip);
    const std::optional<QImage> image = service_ ? service_->artwork() : std::nullopt;
    if (image && !image->isNull()) {
        // Fills the square, cropping what overflows.
        const QSizeF scaled = QSizeF(image->size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(rect.center().x() - scaled.width() / 2, rect.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.drawImage(target, *image);
    } else {
        painter.fillRect(rect, Painting::white(0.06));
        SystemSymbol::draw(painter, QStringLiteral("music.note"), rect.center(), 18, QFont::Light,
                           Painting::white(0.4));
    }
    painter.restore();
    Painting::strokeInnerBorder(painter, shape, rect, 0.5, Painting::white(0.12));
}

void WidgetView::paintTexts(QPainter& painter, const Layout& layout)
{
    if (!service_)
        return;
    if (layout.title)
        drawLine(painter, service_->title(), titleFont(), Painting::white(1), *layout.title);
    if (layout.artist)
        drawLine(painter, service_->artist(), artistFont(), Painting::white(0.65), *layout.artist);
    if (layout.lyric) {
        if (const auto& outgoing = lyric_.outgoing())
            drawLine(painter, *outgoing, lyricFont(),
                     Painting::white(lyricOpacity(*outgoing) * lyric_.outgoingOpacity()), *layout.lyric);
        drawLine(painter, lyric_.current(), lyricFont(),
                 Painting::white(lyricOpacity(lyric_.current()) * lyric_.incomingOpacity()), *layout.lyric);
    }
}

void WidgetView::paintProgress(QPainter& painter, const Layout& layout) const
{
    if (!layout.bar || !service_)
        return;
    const QRectF bar = *layout.bar;
    const double a = std::clamp(progressActive_.value(), 0.0, 1.0);
    const double w = bar.width();
    const double f = scrub_.shownFraction(service_->elapsed(), service_->duration());
    const double barHeight = mixValues(2.5, 4, a);
    const double knob = mixValues(0, 9, a);
    const double fill = std::clamp(f * w, 0.0, w);
    const double centreY = bar.center().y();

    painter.setPen(Qt::NoPen);
    painter.setBrush(Painting::white(mixValues(0.12, 0.18, a)));
    painter.drawRoundedRect(capsule(bar.x(), centreY, w, barHeight), barHeight / 2, barHeight / 2);
    if (fill > 0) {
        painter.setBrush(Painting::white(mixValues(0.85, 0.95, a)));
        painter.drawRoundedRect(capsule(bar.x(), centreY, fill, barHeight), barHeight / 2, barHeight / 2);
    }
    if (knob > 0.01) {
        const QRectF disc(bar.x() + fill - knob / 2, centreY - knob / 2, knob, knob);
        painter.save();
        painter.setOpacity(a);
        Painting::drawWithShadow(painter, disc.adjusted(-1, -1, 1, 1), Painting::black(0.35), 3, QPointF(0, 1),
                                 [&](QPainter& layer) {
                                     layer.setPen(Qt::NoPen);
                                     layer.setBrush(Qt::white);
                                     layer.drawEllipse(disc);
                                 });
        painter.restore();
    }

    if (layout.times) {
        const QColor color = Painting::white(0.55);
        drawLine(painter, elapsedText(), timeFont(), color, *layout.times, Qt::AlignLeft);
        drawLine(painter, service_->timeRemainingText(), timeFont(), color, *layout.times, Qt::AlignRight);
    }
}

void WidgetView::paintClose(QPainter& painter, const QRectF& rect) const
{
    const double opacity = std::clamp(closeOpacity_.value(), 0.0, 1.0);
    if (opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Painting::black(0.45));
    painter.drawEllipse(rect);
    SystemSymbol::draw(painter, QStringLiteral("xmark.circle.fill"), rect.center(), 14, QFont::DemiBold,
                       Painting::white(0.7));
    painter.restore();
}
