#include "windows/ShortcutRow.h"

#include "design/AnimatedValue.h"
#include "design/OrvellaColor.h"
#include "design/Painting.h"
#include "design/Typography.h"
#include "library/KeyboardShortcutManager.h"
#include "library/ShortcutBinding.h"
#include "platform/AppContext.h"
#include "platform/GlobalHotKeys.h"
#include "platform/KeyMonitor.h"
#include "windows/SettingsGroup.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace {

constexpr std::uint32_t kEscapeKeyCode = 53;
constexpr double kPillSeconds = 0.18;
const QColor kSystemOrange(255, 159, 10);

// The row that records now; a second one starting ends its recording.
QPointer<ShortcutRow>& recordingRow()
{
    static QPointer<ShortcutRow> row;
    return row;
}

GlobalHotKeys* hotKeys()
{
    return AppContext::exists() ? AppContext::current().platform().globalHotKeys.get() : nullptr;
}

// The chord, or "Press keys…" in orange on a brighter, outlined plate while
// recording.
class ChordPill final : public QWidget {
public:
    explicit ChordPill(QWidget* parent)
        : QWidget(parent)
        , recording_(0, [this] { update(); })
    {
        setObjectName(QStringLiteral("chordPill"));
        font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font_.setPixelSize(12);
        font_.setWeight(QFont::DemiBold);
        setMinimumWidth(110);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    const QString& text() const { return text_; }
    void show(const QString& text, const QColor& color, bool recording)
    {
        text_ = text;
        color_ = color;
        if (recording != recordingTarget_) {
            recordingTarget_ = recording;
            recording_.moveTo(recording ? 1 : 0, EaseCurve::easeOut(kPillSeconds));
        }
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font_);
        const double width = std::max(110.0, metrics.horizontalAdvance(text_) + 16 + 8);
        return {int(std::ceil(width)), int(std::ceil(metrics.height() + 6))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double t = recording_.value();
        const QFontMetricsF metrics(font_);
        const double plateWidth = std::min(double(width()), metrics.horizontalAdvance(text_) + 16);
        const QRectF plate((width() - plateWidth) / 2, 0, plateWidth, height());
        const auto shape = [](const QRectF& r) { return Painting::continuousRoundedRect(r, 5); };
        painter.fillPath(shape(plate), Painting::white(0.06 + 0.06 * t));
        if (t > 0) {
            QColor border = kSystemOrange;
            border.setAlphaF(float(0.6 * t));
            Painting::strokeInnerBorder(painter, shape, plate, 1, border);
        }
        painter.setFont(font_);
        painter.setPen(color_);
        painter.drawText(plate, Qt::AlignCenter | Qt::TextSingleLine, text_);
    }

private:
    QFont font_;
    QString text_;
    QColor color_;
    bool recordingTarget_ = false;
    AnimatedValue recording_;
};

} // namespace

ShortcutRow::ShortcutRow(OrvellaShortcut shortcut, KeyboardShortcutManager& mgr, QWidget* parent)
    : QWidget(parent)
    , shortcut_(shortcut)
    , mgr_(mgr)
{
    setObjectName(QStringLiteral("shortcut.") + OrvellaShortcuts::rawValue(shortcut_));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    title_ = SettingsGroup::textLabel(OrvellaShortcuts::displayName(shortcut_),
                                      Typography::systemFont(13, QFont::Normal), OrvellaColor::textPrimary(), this);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    pill_ = new ChordPill(this);
    row->addWidget(pill_, 0, Qt::AlignVCenter);
    change_ = SettingsGroup::pushButton(QStringLiteral("Change"), SettingsGroup::ButtonStyle::plain,
                                        SettingsGroup::ControlSize::small, this);
    change_->setObjectName(QStringLiteral("change"));
    row->addWidget(change_, 0, Qt::AlignVCenter);
    binding_ = SettingsGroup::pushButton(QStringLiteral("Disable"), SettingsGroup::ButtonStyle::plain,
                                         SettingsGroup::ControlSize::small, this);
    binding_->setObjectName(QStringLiteral("binding"));
    row->addWidget(binding_, 0, Qt::AlignVCenter);

    connect(change_, &QPushButton::clicked, this, [this] {
        if (recording_)
            stopRecording();
        else
            startRecording();
    });
    connect(binding_, &QPushButton::clicked, this, [this] {
        if (mgr_.binding(shortcut_))
            mgr_.setBinding(std::nullopt, shortcut_);
        else
            mgr_.setBinding(OrvellaShortcuts::defaultBinding(shortcut_), shortcut_);
    });
    connect(&mgr_, &KeyboardShortcutManager::bindingsChanged, this, [this] { showState(); });
    showState();
}

ShortcutRow::~ShortcutRow() { stopRecording(); }

QString ShortcutRow::chordText() const { return static_cast<ChordPill*>(pill_)->text(); }

void ShortcutRow::startRecording()
{
    if (recording_)
        return;
    if (ShortcutRow* other = recordingRow(); other && other != this)
        other->stopRecording();
    recording_ = true;
    recordingRow() = this;
    // The chords the hot keys hold would otherwise never reach this window.
    if (GlobalHotKeys* keys = hotKeys()) {
        keys->suspend();
        suspendedHotKeys_ = true;
    }
    monitor_ = KeyMonitor::install(
        {[this](const QKeyEvent& event) { return claims(event); }, [this](const QKeyEvent& event) { take(event); }});
    showState();
}

void ShortcutRow::stopRecording()
{
    monitor_.reset();
    if (suspendedHotKeys_) {
        suspendedHotKeys_ = false;
        if (GlobalHotKeys* keys = hotKeys())
            keys->resume();
    }
    if (recordingRow() == this)
        recordingRow() = nullptr;
    if (!recording_)
        return;
    recording_ = false;
    showState();
}

bool ShortcutRow::claims(const QKeyEvent& event) const
{
    return ShortcutBinding::keyCodeOf(event) == kEscapeKeyCode || ShortcutBinding::from(event).has_value();
}

void ShortcutRow::take(const QKeyEvent& event)
{
    if (ShortcutBinding::keyCodeOf(event) == kEscapeKeyCode) {
        stopRecording();
        return;
    }
    if (const auto chord = ShortcutBinding::from(event)) {
        // The hot keys take every chord again first, so the new one is
        // registered against the real grabs.
        stopRecording();
        mgr_.setBinding(chord, shortcut_);
    }
}

void ShortcutRow::hideEvent(QHideEvent* event)
{
    // A closed or hidden window must not go on turning keys into chords.
    stopRecording();
    QWidget::hideEvent(event);
}

void ShortcutRow::showState()
{
    auto* pill = static_cast<ChordPill*>(pill_);
    const auto chord = mgr_.binding(shortcut_);
    if (recording_)
        pill->show(QStringLiteral("Press keys\u2026"), kSystemOrange, true);
    else if (chord)
        pill->show(chord->displayString(), OrvellaColor::textSecondary(), false);
    else
        pill->show(QStringLiteral("Disabled"), OrvellaColor::textMuted(), false);
    change_->setText(recording_ ? QStringLiteral("Cancel") : QStringLiteral("Change"));
    binding_->setText(chord ? QStringLiteral("Disable") : QStringLiteral("Set Default"));
    binding_->setVisible(!recording_);
}
