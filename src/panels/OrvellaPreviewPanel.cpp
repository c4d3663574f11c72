#include "panels/OrvellaPreviewPanel.h"

#include "panels/OrvellaPreviewView.h"
#include "panels/PanelShell.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

OrvellaPreviewPanel::OrvellaPreviewPanel(NowPlayingService* service, const QRect& anchorRect)
    : anchorRect_(anchorRect)
    , shell_(std::make_unique<PanelShell>(kCornerRadius, anchorRect))
{
    QPointer<OrvellaPreviewPanel> weakSelf(this);
    view_ = new OrvellaPreviewView(
        service,
        [weakSelf] {
            if (weakSelf)
                weakSelf->close();
        },
        shell_->content());
    view_->move(0, 0);
    shell_->closeRequested = [weakSelf] {
        if (weakSelf)
            weakSelf->close();
    };
    shell_->keyHandler = [weakSelf](const QKeyEvent& key) { return weakSelf && weakSelf->handleKeyPress(key); };
    // The only sizing: later changes of the content keep this frame.
    shell_->setFrame(QRect(QPoint(0, 0), view_->sizeHint()));
}

OrvellaPreviewPanel::~OrvellaPreviewPanel() = default;

QWidget* OrvellaPreviewPanel::window() const { return shell_->window(); }
QRect OrvellaPreviewPanel::frame() const { return shell_->frame(); }
int OrvellaPreviewPanel::shadowMargin() const { return shell_->shadowMargin(); }
bool OrvellaPreviewPanel::isClosing() const { return closing_; }

void OrvellaPreviewPanel::present()
{
    if (presented_ || closing_)
        return;
    presented_ = true;
    const std::optional<ScreenArea> screen =
        PanelPlacement::screenFor(anchorRect_, screens ? screens() : std::vector<ScreenArea>());
    if (!screen) {
        // Nowhere to show it; the owner must still be able to open the next one.
        closing_ = true;
        if (std::function<void()> done = std::exchange(onClose, nullptr))
            done();
        return;
    }
    const QRect placed =
        PanelPlacement::centredBelow(anchorRect_, shell_->frame().size(), screen->available, kGap, kScreenMargin);
    shell_->show(QRect(placed.x(), placed.y(), placed.width(), 0));
    shell_->animate(placed, 1.0, kOpenDuration, PanelShell::cubicBezier({0.22, 1.2}, {0.36, 1.0}));
}

void OrvellaPreviewPanel::close()
{
    if (closing_)
        return;
    closing_ = true;
    QPointer<OrvellaPreviewPanel> weakSelf(this);
    const auto closed = [weakSelf] {
        // Cleared before the call: the owner usually lets go of the panel in it.
        if (weakSelf)
            if (std::function<void()> done = std::exchange(weakSelf->onClose, nullptr))
                done();
    };
    if (!shell_->close(topEdge(), kCloseDuration, PanelShell::cubicBezier({0.5, 0.0}, {0.75, 0.0}), closed))
        return;
}

bool OrvellaPreviewPanel::handleKeyPress(const QKeyEvent& key)
{
    if (key.key() != Qt::Key_Escape && key.key() != Qt::Key_Space)
        return false;
    close();
    return true;
}
