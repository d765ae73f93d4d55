/*
 * Builds the GTK tray view before the tray logic that reports to it, and drops the view first when
 * destroyed.
 */
#include "player/ui/GtkDesktopUi.h"

namespace player {

GtkDesktopUi::GtkDesktopUi(DesktopUiServices services, std::optional<TrayHostKind> host, TrayHostGrace grace)
    : view_(std::make_unique<GtkTrayUiView>(services.windows, services.managerWindow, host)),
      logic_(std::make_unique<TrayUi>(services, view_.get(), std::move(grace)))
{
}

GtkDesktopUi::~GtkDesktopUi() { view_.reset(); }

} // namespace player
