#include "pill/MenuBarPlayerView.h"

#include "audio/PowerModeManager.h"
#include "design/Painting.h"
#include "design/SystemSymbol.h"
#include "design/ThemeManager.h"
#include "nowplaying/NowPlayingService.h"
#include "pill/AnyShape.h"
#include "pill/MarqueeText.h"
#include "pill/PillNotifications.h"
#include "pill/PillVisibilityManager.h"
#include "pill/VisualizerView.h"
#include "platform/AppContext.h"
#include "platform/HapticFeedback.h"
#include "platform/NotificationCenter.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using Painting::black;
using Painting::white;

const QString kNotPlaying = QStringLiteral("Not Playing");
const QString kPlaySymbol = QStringLiteral("play.fill");
const QString kPauseSymbol = QStringLiteral("pause.fill");

constexpr double kArtSize = 14;
constexpr double kArtRadius = 3;
constexpr double kButtonWidth = 22;
constexpr double kButtonHeight = 20;
constexpr double kButtonRadius = 5;
constexpr double kVisualizerHeight = 11;
constexpr double kRowSpacing = 2;
constexpr double kRowPadding = 8;
constexpr double kTrailingPadding = 2;
constexpr double kBarHeight = 4;
constexpr double kPillRadius = 9;
constexpr double kKnobDiameter = 7;

const Spring kHoverSpring{0.3, 0.7, 0};
const Spring kSeekSpring{0.15, 0.85, 0.25};
const EaseCurve kArtFade = EaseCurve::easeInOut(0.3);
const EaseCurve kTintFade = EaseCurve::easeInOut(0.45);
const EaseCurve kExpand = EaseCurve::easeOut(0.2);
const EaseCurve kProgressGlide = EaseCurve::linear(0.85);

// Half-open, as frames are: a point on the far edge belongs to the neighbour.
bool inside(const QRectF& rect, QPointF p)
{
    return p.x() >= rect.left() && p.x() < rect.right() && p.y() >= rect.top() && p.y() < rect.bottom();
}

QRect pixelRect(const QRectF& rect) { return rect.toRect(); }

// What a look scaled about its centre and shadowed may cover: the frame and its
// border, grown by the scale, plus the blur of the shadow.
QRectF extent(const QRectF& frame, double scale, double shadowRadius)
{
    const QRectF edged = frame.adjusted(-1, -1, 1, 1);
    const QSizeF size = edged.size() * scale;
    QRectF grown(QPointF(0, 0), size);
    grown.moveCenter(frame.center());
    const double blur = shadowRadius > 0 ? 2 * shadowRadius * scale + 1 : 0;
    return grown.adjusted(-blur, -blur, blur, blur);
}

bool sameImage(const std::optional<QImage>& a, const std::optional<QImage>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || a->cacheKey() == b->cacheKey();
}

std::optional<QImage> usableArtwork(const std::optional<QImage>& artwork)
{
    if (!artwork || artwork->isNull() || artwork->width() <= 0 || artwork->height() <= 0)
        return std::nullopt;
    return artwork;
}

// The centred square of the image, scaled to `pixels` on a side: what an
// aspect-filling 1:1 frame shows of it.
QImage squareCrop(const QImage& image, int pixels)
{
    const int side = std::min(image.width(), image.height());
    const QRect crop((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    return image.copy(crop)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

MenuBarPlayerView::Layout MenuBarPlayerView::layoutFor(const QSizeF& size, const Elements& elements,
                                                       double visualizerWidth)
{
    Layout layout;
    // Padding 3 on top, 1 at the bottom and on both sides; the bar is the last 4.
    const QRectF content(1, 3, std::max(0.0, size.width() - 2), std::max(0.0, size.height() - 4));
    layout.progressBar = QRectF(content.left(), content.bottom() - kBarHeight, content.width(), kBarHeight);
    layout.row = QRectF(content.left(), content.top(), content.width(), std::max(0.0, content.height() - kBarHeight));

    struct Item {
        std::optional<QRectF>* slot;
        double width;
        double height;
        double trailing;
    };
    std::vector<Item> items;
    if (elements.albumArt)
        items.push_back({&layout.art, kArtSize, kArtSize, kTrailingPadding});
    if (elements.visualizer && visualizerWidth > 0)
        items.push_back({&layout.visualizer, visualizerWidth, kVisualizerHeight, kTrailingPadding});
    if (elements.prevButton)
        items.push_back({&layout.prev, kButtonWidth, kButtonHeight, 0});
    std::optional<QRectF> play;
    items.push_back({&play, kButtonWidth, kButtonHeight, 0});
    if (elements.nextButton)
        items.push_back({&layout.next, kButtonWidth, kButtonHeight, 0});

    double fixed = kRowSpacing * double(items.size() - 1);
    for (const Item& item : items)
        fixed += item.width + item.trailing;

    const QRectF& row = layout.row;
    double x = 0;
    if (elements.title) {
        x = row.left() + kRowPadding;
        const double titleWidth = std::max(0.0, row.width() - 2 * kRowPadding - fixed - kRowSpacing);
        layout.title = QRectF(x + fixed + kRowSpacing, row.top() + (row.height() - MarqueeText::kHeight) / 2,
                              titleWidth, MarqueeText::kHeight);
    } else {
        // The row keeps its natural width and sits centred.
        const double natural = fixed + 2 * kRowPadding;
        x = row.left() + (row.width() - natural) / 2 + kRowPadding;
    }
    for (const Item& item : items) {
        *item.slot = QRectF(x, row.top() + (row.height() - item.height) / 2, item.width, item.height);
        x += item.width + item.trailing + kRowSpacing;
    }
    layout.play = *play;
    return layout;
}

QString MenuBarPlayerView::titleText(const QString& title, const QString& artist)
{
    if (title == kNotPlaying)
        return kNotPlaying;
    if (artist.isEmpty())
        return title;
    return title + QStringLiteral(" \u2014 ") + artist;
}

MenuBarPlayerView::MenuBarPlayerView(NowPlayingService* service, QWidget* parent)
    : QWidget(parent)
    , service_(service)
    , art_(ArtContent{}, [this] { updateTarget(BtnFrames::art); })
    , playSymbol_(kPlaySymbol, [this] { updateTarget(BtnFrames::play); })
    , tintColor_(Qt::transparent, [this] { update(); })
    , tintPresence_(0, [this] { update(); })
    , expanded_(0, [this] { updateProgressBar(); })
    , fill_(0, [this] { fillMoved(); })
    , knob_(0, [this] { updateProgressBar(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    for (const QString& key : BtnFrames::hitTestOrder())
        hover_[key] = std::make_unique<AnimatedValue>(0, [this, key] { updateTarget(key); });

    marquee_ = new MarqueeText(QString(), false, this);
    visualizer_ = new VisualizerView(service, this);

    if (service) {
        connect(service, &NowPlayingService::titleChanged, this, [this] { readTrack(true); });
        connect(service, &NowPlayingService::artistChanged, this, [this] { readTrack(true); });
        connect(service, &NowPlayingService::artworkChanged, this, [this] { readTrack(true); });
        connect(service, &NowPlayingService::isPlayingChanged, this, [this] { readPlaying(true); });
        connect(service, &NowPlayingService::elapsedChanged, this, [this] { readProgress(); });
        connect(service, &NowPlayingService::durationChanged, this, [this] { readProgress(); });
    }
    connect(&ThemeManager::shared(), &ThemeManager::tintChanged, this, [this] { readTint(true); });
    // After the meter's own handler: it decides first whether it is drawn.
    connect(&PowerModeManager::shared(), &PowerModeManager::changed, this, [this] { relayout(); });
    PillVisibilityManager& visibility = PillVisibilityManager::shared();
    for (auto signal : {&PillVisibilityManager::showAlbumArtChanged, &PillVisibilityManager::showVisualizerChanged,
                        &PillVisibilityManager::showTitleChanged, &PillVisibilityManager::showPrevButtonChanged,
                        &PillVisibilityManager::showNextButtonChanged})
        connect(&visibility, signal, this, [this] { relayout(); });

    // A fresh view shows its state as it is, not on its way there.
    readTrack(false);
    readPlaying(false);
    readProgress();
    fill_.set(shownFraction());
    readTint(false);
    relayout();
}

MenuBarPlayerView::~MenuBarPlayerView() = default;

NowPlayingService* MenuBarPlayerView::service() const { return service_; }

QSize MenuBarPlayerView::sizeHint() const
{
    return QSize(int(std::lround(PillVisibilityManager::shared().preferredPillWidth())), 28);
}

MenuBarPlayerView::Elements MenuBarPlayerView::elements() const
{
    Elements elements;
    const PillVisibilityManager& visibility = PillVisibilityManager::shared();
    elements.albumArt = visibility.showAlbumArt();
    elements.visualizer = visibility.showVisualizer();
    elements.prevButton = visibility.showPrevButton();
    elements.nextButton = visibility.showNextButton();
    elements.title = visibility.showTitle();
    return elements;
}

MenuBarPlayerView::Layout MenuBarPlayerView::currentLayout()
{
    ensureLayout();
    return layout_;
}

void MenuBarPlayerView::ensureLayout()
{
    if (size() != layoutSize_)
        relayout();
}

bool MenuBarPlayerView::isAnimating() const
{
    for (const auto& [key, value] : hover_)
        if (value->isAnimating())
            return true;
    return art_.isAnimating() || playSymbol_.isAnimating() || tintColor_.isAnimating() || tintPresence_.isAnimating()
        || expanded_.isAnimating() || fill_.isAnimating() || knob_.isAnimating() || marquee_->hasTimeline()
        || visualizer_->isAnimating();
}

// Published state

void MenuBarPlayerView::setArtworkOverride(const std::optional<QImage>& artwork)
{
    artworkOverride_ = artwork;
    readTrack(true);
}

void MenuBarPlayerView::clearArtworkOverride()
{
    artworkOverride_.reset();
    readTrack(true);
}

void MenuBarPlayerView::readTrack(bool animated)
{
    if (!service_)
        return;
    const QString title = service_->title();
    const QString artist = service_->artist();
    const std::optional<QImage> artwork = usableArtwork(artworkOverride_ ? *artworkOverride_ : service_->artwork());
    // A new track replaces the art; new artwork for the same track updates it.
    const QString identity = title + artist;
    const bool trackChanged = identity != artIdentity_;
    const bool artChanged = !sameImage(artwork, art_.current().image);
    if (!trackChanged && !artChanged && title == title_ && artist == artist_)
        return;
    if (trackChanged && animated)
        art_.replace(ArtContent{artwork}, kArtFade);
    else
        art_.update(ArtContent{artwork});
    artIdentity_ = identity;
    title_ = title;
    artist_ = artist;
    marquee_->setText(titleText(title, artist));
    update();
}

void MenuBarPlayerView::readPlaying(bool animated)
{
    if (!service_)
        return;
    isPlaying_ = service_->isPlaying();
    const QString& symbol = isPlaying_ ? kPauseSymbol : kPlaySymbol;
    if (animated)
        playSymbol_.setSymbol(symbol);
    else
        playSymbol_.show(symbol);
}

void MenuBarPlayerView::readProgress()
{
    if (!service_)
        return;
    const double elapsed = service_->elapsed();
    const double duration = service_->duration();
    if (elapsed == elapsed_ && duration == duration_)
        return;
    elapsed_ = elapsed;
    duration_ = duration;
    updateFill();
}

void MenuBarPlayerView::readTint(bool animated)
{
    const std::optional<QColor> tint = ThemeManager::shared().tint();
    if (tint == tint_)
        return;
    if (tint) {
        if (!tint_ || !animated)
            tintColor_.set(*tint);
        else
            tintColor_.animateTo(*tint, kTintFade);
        if (animated)
            tintPresence_.moveTo(1, kTintFade);
        else
            tintPresence_.set(1);
    } else if (animated) {
        tintPresence_.moveTo(0, kTintFade);
    } else {
        tintPresence_.set(0);
    }
    tint_ = tint;
    update();
}

void MenuBarPlayerView::resizeEvent(QResizeEvent*) { relayout(); }

void MenuBarPlayerView::relayout()
{
    layoutSize_ = size();
    const Elements shown = elements();
    const double meterWidth = visualizer_->isDrawn() ? VisualizerView::kCanvasWidth : 0;
    layout_ = layoutFor(QSizeF(size()), shown, meterWidth);

    marquee_->setVisible(layout_.title.has_value());
    if (layout_.title)
        marquee_->setGeometry(pixelRect(*layout_.title));
    visualizer_->setVisible(layout_.visualizer.has_value());
    if (layout_.visualizer)
        visualizer_->move(layout_.visualizer->topLeft().toPoint());

    // Each shown target reports its frame in the row's coordinates.
    BtnFrames::Value frames = BtnFrames::defaultValue();
    const QPointF origin = layout_.row.topLeft();
    auto report = [&](const QString& key, const std::optional<QRectF>& frame) {
        if (frame)
            BtnFrames::reduce(frames, {{key, frame->translated(-origin)}});
    };
    report(BtnFrames::art, layout_.art);
    report(BtnFrames::prev, layout_.prev);
    report(BtnFrames::play, layout_.play);
    report(BtnFrames::next, layout_.next);
    btnFrames_ = frames;
    // A target that went away cannot stay under the pointer.
    if (hoveredBtn_ && !btnFrames_.contains(*hoveredBtn_))
        setHoveredButton(std::nullopt);
    updateFill();
    update();
}

// Pointer

void MenuBarPlayerView::enterEvent(QEnterEvent* event)
{
    isHovering_ = true;
    marquee_->setActive(true);
    pointerMoved(event->position());
}

void MenuBarPlayerView::leaveEvent(QEvent*)
{
    isHovering_ = false;
    marquee_->setActive(false);
    hoverRow(std::nullopt);
    setHoveringBar(false);
}

void MenuBarPlayerView::pointerMoved(QPointF position)
{
    ensureLayout();
    if (inside(layout_.row, position))
        hoverRow(position - layout_.row.topLeft());
    else
        hoverRow(std::nullopt);
    setHoveringBar(inside(layout_.progressBar, position));
}

void MenuBarPlayerView::hoverRow(std::optional<QPointF> rowPoint)
{
    if (!rowPoint) {
        setHoveredButton(std::nullopt);
        return;
    }
    for (const QString& key : BtnFrames::hitTestOrder()) {
        const auto frame = btnFrames_.constFind(key);
        if (frame == btnFrames_.constEnd())
            continue;
        if (inside(frame->adjusted(-kHitSlop, -kHitSlop, kHitSlop, kHitSlop), *rowPoint)) {
            setHoveredButton(key);
            return;
        }
    }
    setHoveredButton(std::nullopt);
}

void MenuBarPlayerView::setHoveredButton(const std::optional<QString>& key)
{
    if (key == hoveredBtn_)
        return;
    hoveredBtn_ = key;
    for (const auto& [name, value] : hover_)
        value->moveTo(key == name ? 1.0 : 0.0, kHoverSpring);
}

void MenuBarPlayerView::setHoveringBar(bool hovering)
{
    if (hovering == hoveringBar_)
        return;
    hoveringBar_ = hovering;
    updateFill();
}

void MenuBarPlayerView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    pointerMoved(position);
    if (barDragging_)
        updateSeek(position.x() - layout_.progressBar.left());
    if (rowPressed_ && QLineF(pressPosition_, position).length() > kLongPressMaxDistance)
        longPress_.cancel();
}

void MenuBarPlayerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF position = event->position();
    // The press tells where the pointer is, as a movement would.
    pointerMoved(position);
    if (inside(layout_.progressBar, position)) {
        barDragging_ = true;
        updateSeek(position.x() - layout_.progressBar.left());
    } else if (inside(layout_.row, position)) {
        rowPressed_ = true;
        pressPosition_ = position;
        Scheduler& scheduler = AppContext::current().scheduler();
        longPress_ = ScheduledTask(&scheduler, scheduler.after(kLongPressSeconds, this, [this] { longPressFired(); }));
    }
}

void MenuBarPlayerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF position = event->position();
    if (barDragging_) {
        barDragging_ = false;
        updateSeek(position.x() - layout_.progressBar.left());
        endSeek();
        pointerMoved(position);
    }
    if (rowPressed_) {
        rowPressed_ = false;
        longPress_.cancel();
        if (inside(layout_.row, position))
            tap();
        else
            holdFired_ = false; // this release was the long press's own click
    }
}

void MenuBarPlayerView::longPressFired()
{
    if (!rowPressed_ || hoveredBtn_)
        return;
    holdFired_ = true;
    AppContext::current().platform().haptics->performLevelChange();
    AppContext::current().notifications().post(NotificationName::orvellaTogglePreview);
}

void MenuBarPlayerView::tap()
{
    if (holdFired_) {
        // The click that closes a long press does nothing else.
        holdFired_ = false;
        return;
    }
    if (!service_ || !hoveredBtn_)
        return;
    const QString& key = *hoveredBtn_;
    if (key == BtnFrames::art)
        service_->openInApp();
    else if (key == BtnFrames::prev)
        service_->previousTrack();
    else if (key == BtnFrames::play)
        service_->togglePlayPause();
    else if (key == BtnFrames::next)
        service_->nextTrack();
}

// Progress bar

double MenuBarPlayerView::shownFraction() const
{
    double fraction = 0;
    if (isSeeking_)
        fraction = seekFraction_;
    else if (duration_ > 0)
        fraction = std::min(elapsed_ / duration_, 1.0);
    return std::isfinite(fraction) ? fraction : 0.0;
}

void MenuBarPlayerView::updateSeek(double x)
{
    isSeeking_ = true;
    double ratio = x / layout_.progressBar.width();
    if (!(ratio <= 1))
        ratio = 1;
    if (ratio < 0)
        ratio = 0;
    seekFraction_ = ratio;
    updateFill();
}

void MenuBarPlayerView::endSeek()
{
    const double fraction = seekFraction_;
    const double duration = service_ ? service_->duration() : duration_;
    const double position = fraction * duration;
    isSeeking_ = false;
    // A position that is no number is never sent.
    if (service_ && std::isfinite(position))
        service_->seekTo(position);
    if (service_) {
        elapsed_ = service_->elapsed();
        duration_ = service_->duration();
    }
    updateFill();
}

void MenuBarPlayerView::updateFill()
{
    const double fraction = shownFraction();
    if (isSeeking_)
        fill_.moveTo(fraction, kSeekSpring);
    else
        fill_.moveTo(fraction, kProgressGlide);
    const bool expanded = isSeeking_ || hoveringBar_;
    expanded_.moveTo(expanded ? 1 : 0, kExpand);
    const double width = std::max(0.0, fraction * layout_.progressBar.width());
    knob_.moveTo(expanded && width > 3 ? 1 : 0, kExpand);
}

// Drawing

// Repaints

std::optional<QRectF> MenuBarPlayerView::targetFrame(const QString& key) const
{
    if (key == BtnFrames::art)
        return layout_.art;
    if (key == BtnFrames::prev)
        return layout_.prev;
    if (key == BtnFrames::next)
        return layout_.next;
    if (key == BtnFrames::play)
        return layout_.play;
    return std::nullopt;
}

QRectF MenuBarPlayerView::targetExtent(const QString& key, double hovered) const
{
    const std::optional<QRectF> frame = targetFrame(key);
    if (!frame)
        return {};
    if (key == BtnFrames::art)
        return extent(*frame, mixValues(1.0, 1.12, hovered), hovered > 0 ? 5 : 0);
    const double grown = key == BtnFrames::play ? 1.12 : 1.15;
    return extent(*frame, mixValues(1.0, grown, hovered), hovered > 0 ? 4 : 0);
}

QRectF MenuBarPlayerView::progressBarExtent(bool withKnob) const
{
    const QRectF bar = layout_.progressBar;
    if (!withKnob)
        return bar;
    // The knob's circle and shadow stand out of the bar on every side.
    const double reach = kKnobDiameter / 2 + 2 * 2 + 1.5;
    return bar.adjusted(-reach, -reach, reach, reach);
}

void MenuBarPlayerView::updateTarget(const QString& key)
{
    // The whole reach of the look, hovered or not: what it covered before is
    // cleared too.
    const QRectF reach = targetExtent(key, 1.0);
    if (!reach.isEmpty())
        update(reach.toAlignedRect());
}

void MenuBarPlayerView::updateProgressBar()
{
    noteFillShown();
    update(progressBarExtent(knobShown_ || knob_.value() > 0).toAlignedRect());
}

double MenuBarPlayerView::fillWidth() const { return std::max(0.0, fill_.value() * layout_.progressBar.width()); }

void MenuBarPlayerView::noteFillShown()
{
    paintedFillWidth_ = fillWidth();
    // The glide then wakes the frame clock only when its end reaches the
    // next device pixel.
    const double pixels = layout_.progressBar.width() * devicePixelRatioF();
    fill_.setShown(fill_.value(), pixels > 0 ? 1 / pixels : 0);
}

void MenuBarPlayerView::fillMoved()
{
    // A glide step that moves the end of the fill by less than a device pixel
    // draws nothing: a long track moves it by less than a pixel a second.
    const double moved = std::abs(fillWidth() - paintedFillWidth_) * devicePixelRatioF();
    if (moved >= 1)
        updateProgressBar();
}

// Drawing

void MenuBarPlayerView::paintEvent(QPaintEvent* event)
{
    ensureLayout();
    const QRegion& region = event->region();
    auto meets = [&region](const QRectF& r) { return !r.isEmpty() && region.intersects(r.toAlignedRect()); };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawBackground(painter);
    if (layout_.art && meets(targetExtent(BtnFrames::art, hover_.at(BtnFrames::art)->value()))) {
        art_.settle();
        if (art_.outgoing())
            drawArt(painter, *layout_.art, *art_.outgoing(), art_.outgoingOpacity());
        drawArt(painter, *layout_.art, art_.current(), art_.incomingOpacity());
    }
    for (const QString& key : {BtnFrames::prev, BtnFrames::play, BtnFrames::next}) {
        const std::optional<QRectF> frame = targetFrame(key);
        if (frame && meets(targetExtent(key, hover_.at(key)->value())))
            drawButton(painter, key, *frame);
    }
    const bool knob = knob_.value() > 0;
    if (meets(progressBarExtent(knob))) {
        drawProgressBar(painter);
        knobShown_ = knob;
        noteFillShown();
    }
}

void MenuBarPlayerView::drawBackground(QPainter& painter) const
{
    // Rounded paths, gradients and the rim cost far more than a copy: the
    // background is drawn once per size, pixel ratio and tint.
    const qreal ratio = Painting::devicePixelRatio(painter);
    const double presence = std::clamp(tintPresence_.value(), 0.0, 1.0);
    const QColor tint = presence > 0 ? tintColor_.value() : QColor();
    const BackgroundKey key{size(), ratio, tint.isValid() ? quint64(tint.rgba64()) : 0, presence};
    if (background_.isNull() || !(key == backgroundKey_)) {
        QPixmap pixmap(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter layer(&pixmap);
        layer.setRenderHints(painter.renderHints());
        paintBackground(layer);
        layer.end();
        background_ = pixmap;
        backgroundKey_ = key;
    }
    painter.drawPixmap(QPointF(0, 0), background_);
}

void MenuBarPlayerView::paintBackground(QPainter& painter) const
{
    const QRectF bounds = rect();
    const QPainterPath shape = Painting::continuousRoundedRect(bounds, kPillRadius);
    painter.fillPath(shape, black(0.32));

    const double presence = std::clamp(tintPresence_.value(), 0.0, 1.0);
    if (presence > 0) {
        const QColor tint = tintColor_.value();
        auto at = [&](double opacity) {
            QColor c = tint;
            c.setAlphaF(float(std::clamp(tint.alphaF() * opacity * presence, 0.0, 1.0)));
            return c;
        };
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.fillPath(shape, Painting::verticalGradient(bounds, {{0, at(0.55)}, {0.5, at(0.28)}, {1, at(0.15)}}));
        painter.restore();
    }

    // Top highlight over the first 10 pt and the bottom shade over the last 6.
    painter.fillPath(shape,
                     Painting::verticalGradient(QRectF(0, 0, bounds.width(), 10),
                                                {{0, white(0.16)}, {0.45, white(0.04)}, {1, white(0)}}));
    painter.fillPath(shape,
                     Painting::verticalGradient(QRectF(0, bounds.height() - 6, bounds.width(), 6),
                                                {{0, black(0)}, {1, black(0.08)}}));
    Painting::strokeInnerBorder(
        painter, [](const QRectF& r) { return Painting::continuousRoundedRect(r, kPillRadius - 0.25); }, bounds, 0.5,
        Painting::verticalGradient(bounds, {{0, white(0.28)}, {0.4, white(0.10)}, {1, white(0.05)}}));
}

void MenuBarPlayerView::drawArt(QPainter& painter, const QRectF& frame, const ArtContent& content, double opacity) const
{
    if (opacity <= 0)
        return;
    const double hovered = hover_.at(BtnFrames::art)->value();
    const double scale = mixValues(1.0, 1.12, hovered);
    const QPointF centre = frame.center();
    painter.save();
    painter.setOpacity(opacity);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    const QPainterPath clip = Painting::continuousRoundedRect(frame, kArtRadius);
    Painting::drawWithShadow(
        painter, frame.adjusted(-1, -1, 1, 1), white(0.15 * hovered), 5, QPointF(0, 0), [&](QPainter& p) {
            if (content.image) {
                const qreal ratio = Painting::devicePixelRatio(p) * scale;
                const int pixels = std::max(1, int(std::ceil(frame.width() * ratio)));
                const QImage& square = scaledArt(*content.image, pixels);
                QBrush brush(square);
                brush.setTransform(QTransform::fromTranslate(frame.left(), frame.top())
                                       .scale(frame.width() / pixels, frame.height() / pixels));
                p.fillPath(clip, brush);
            } else {
                p.fillPath(clip, white(0.06));
                SystemSymbol::draw(p, QStringLiteral("music.note"), centre, 6, QFont::DemiBold,
                                   white(mixValues(0.4, 0.7, hovered)));
            }
            Painting::strokeInnerBorder(
                p, [](const QRectF& r) { return Painting::continuousRoundedRect(r, kArtRadius - 0.25); }, frame, 0.5,
                white(mixValues(0.1, 0.35, hovered)));
        });
    painter.restore();
}

const QImage& MenuBarPlayerView::scaledArt(const QImage& source, int pixels) const
{
    for (const ScaledArt& entry : scaled_)
        if (entry.key == source.cacheKey() && entry.pixels == pixels && !entry.image.isNull())
            return entry.image;
    // Replace the older of the two.
    scaled_[1] = std::move(scaled_[0]);
    scaled_[0] = ScaledArt{source.cacheKey(), pixels, squareCrop(source, pixels)};
    return scaled_[0].image;
}

void MenuBarPlayerView::drawButton(QPainter& painter, const QString& key, const QRectF& frame)
{
    const bool isPlay = key == BtnFrames::play;
    const double hovered = hover_.at(key)->value();
    const double scale = isPlay ? mixValues(1.0, 1.12, hovered) : mixValues(1.0, 1.15, hovered);
    const QPointF centre = frame.center();
    painter.save();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    const AnyShape shape = isPlay ? AnyShape::circle() : AnyShape::continuousRoundedRect(kButtonRadius);
    Painting::drawWithShadow(
        painter, frame.adjusted(-1, -1, 1, 1), white(0.1 * hovered), 4, QPointF(0, 0), [&](QPainter& p) {
            const double fill = isPlay ? mixValues(0.1, 0.2, hovered) : mixValues(0, 0.12, hovered);
            if (fill > 0)
                p.fillPath(shape.path(frame), white(fill));
            if (isPlay)
                Painting::strokeInnerBorder(
                    p, [&shape](const QRectF& r) { return shape.path(r); }, frame, 0.5,
                    white(mixValues(0.12, 0.25, hovered)));
            const QColor ink = white(isPlay ? mixValues(0.9, 1.0, hovered) : mixValues(0.7, 0.95, hovered));
            if (isPlay)
                playSymbol_.draw(p, centre, 7.5, QFont::Bold, ink);
            else
                SystemSymbol::draw(
                    p, key == BtnFrames::prev ? QStringLiteral("backward.fill") : QStringLiteral("forward.fill"),
                    centre, 7, QFont::DemiBold, ink);
        });
    painter.restore();
}

void MenuBarPlayerView::drawProgressBar(QPainter& painter) const
{
    const QRectF bar = layout_.progressBar;
    if (bar.width() <= 0)
        return;
    const double expanded = std::clamp(expanded_.value(), 0.0, 1.0);
    const double thickness = mixValues(1.5, 3.0, expanded);
    const double middle = bar.center().y();
    const double fillWidth = std::max(0.0, fill_.value() * bar.width());

    const QRectF track(bar.left(), middle - thickness / 2, bar.width(), thickness);
    painter.fillPath(Painting::continuousRoundedRect(track, 1.5), white(mixValues(0.08, 0.12, expanded)));
    if (fillWidth > 0) {
        const QRectF filled(bar.left(), track.top(), fillWidth, thickness);
        painter.fillPath(
            Painting::continuousRoundedRect(filled, 1.5),
            Painting::horizontalGradient(
                filled, {{0, white(mixValues(0.4, 0.6, expanded))}, {1, white(mixValues(0.4, 0.9, expanded))}}));
    }
    const double knob = std::clamp(knob_.value(), 0.0, 1.0);
    if (knob > 0) {
        const double diameter = kKnobDiameter * mixValues(0.3, 1.0, knob);
        const QPointF centre(bar.left() + fillWidth, middle);
        const QRectF circle(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
        painter.save();
        painter.setOpacity(knob);
        Painting::drawWithShadow(painter, circle.adjusted(-1, -1, 1, 1), black(0.35), 2, QPointF(0, 0.5),
                                 [&](QPainter& p) { p.fillPath(Painting::circle(circle), Qt::white); });
        painter.restore();
    }
}
