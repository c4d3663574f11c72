#include "panels/OrvellaMenuPanel.h"

#include "panels/OrvellaMenuView.h"
#include "panels/PanelShell.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

OrvellaMenuPanel::OrvellaMenuPanel(ItemsProvider itemsProvider, const QRect& anchorRect)
    : shell_(std::make_unique<PanelShell>(kCornerRadius, anchorRect))
    , pinnedTopY_(anchorRect.y() + anchorRect.height() + kGap)
    , pinnedRightX_(anchorRect.x() + anchorRect.width())
{
    QPointer<OrvellaMenuPanel> weakSelf(this);
    view_ = new OrvellaMenuView(
        std::move(itemsProvider),
        [weakSelf] {
            if (weakSelf)
                weakSelf->close();
        },
        [weakSelf](QSizeF size) {
            if (weakSelf)
                weakSelf->fit(size);
        },
        shell_->content());
    view_->move(0, 0);
    shell_->closeRequested = [weakSelf] {
        if (weakSelf)
            weakSelf->close();
    };
    shell_->keyHandler = [weakSelf](const QKeyEvent& key) { return weakSelf && weakSelf->handleKeyPress(key); };
    shell_->setFrame(QRect(0, 0, 300, 100));
    fit(view_->measuredSize());
}

OrvellaMenuPanel::~OrvellaMenuPanel() = default;

QWidget* OrvellaMenuPanel::window() const { return shell_->window(); }
QRect OrvellaMenuPanel::frame() const { return shell_->frame(); }
int OrvellaMenuPanel::shadowMargin() const { return shell_->shadowMargin(); }
bool OrvellaMenuPanel::isClosing() const { return shell_->isClosing(); }

void OrvellaMenuPanel::fit(QSizeF size)
{
    if (isEntering_ || !(size.width() > 0) || !(size.height() > 0))
        return;
    const int width = int(std::ceil(size.width()));
    const int height = int(std::ceil(size.height()));
    const QRect frame(std::max(pinnedRightX_ - width, kMinimumLeft), pinnedTopY_, width, height);
    if (frame != shell_->frame())
        shell_->setFrame(frame);
}

void OrvellaMenuPanel::present()
{
    if (shell_->isClosing() || isEntering_ || shell_->isShown())
        return;
    const QRect fitted = shell_->frame();
    shell_->show(QRect(fitted.x(), pinnedTopY_, fitted.width(), 0));
    isEntering_ = true;
    QPointer<OrvellaMenuPanel> weakSelf(this);
    shell_->animate(fitted, 1.0, kOpenDuration, PanelShell::cubicBezier({0.25, 1.0}, {0.5, 1.0}), [weakSelf] {
        if (weakSelf)
            weakSelf->isEntering_ = false;
    });
}

void OrvellaMenuPanel::close()
{
    QPointer<OrvellaMenuPanel> weakSelf(this);
    shell_->close(pinnedTopY_, kCloseDuration, PanelShell::cubicBezier({0.5, 0.0}, {0.75, 0.0}), [weakSelf] {
        // Cleared before the call: the owner usually lets go of the panel in it.
        if (weakSelf)
            if (std::function<void()> done = std::exchange(weakSelf->onClose, nullptr))
                done();
    });
}

bool OrvellaMenuPanel::handleKeyPress(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Escape) {
        close();
        return true;
    }
    const QKeySequence pressed(key.keyCombination());
    for (const auto& [sequence, command] : keyCommands) {
        if (sequence != pressed)
            continue;
        // A copy: the command may let go of the panel.
        const std::function<void()> run = command;
        QPointer<OrvellaMenuPanel> alive(this);
        run();
        if (alive)
            close();
        return true;
    }
    return false;
}
