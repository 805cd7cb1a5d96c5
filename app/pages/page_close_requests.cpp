/*
 * Installed as an application-wide event filter, it turns a close of any top-level page into a
 * request. The request callback decides whether the close is accepted, and the page's own close
 * handling never sees the event.
 */
#include "app/pages/page_close_requests.h"

#include <QEvent>
#include <QWidget>

#include "accompaniment/pages/orchestra_form.h"
#include "app/pages/accompany_form.h"
#include "app/pages/quintora_form.h"
#include "drums/pages/drum_tab.h"
#include "drums/pages/drums_grid.h"
#include "import/pages/converting.h"
#include "import/pages/inst_list_form.h"

namespace app {

// request may be empty, and then every close of a listed page is refused.
PageCloseRequests::PageCloseRequests(const Pages& pages, std::function<bool()> request)
    : pages_(pages), request_(std::move(request)) {}

// A widget that is not a window, or a window outside the listed pages, is left to its own
// handling. Null page pointers cannot match because widget is non-null here.
bool PageCloseRequests::isPage(const QObject* object) const {
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget || !widget->isWindow()) return false;
    // The player page sits inside the setup page's window.
    for (const QWidget* page :
         {static_cast<const QWidget*>(pages_.QuintoraForm), static_cast<const QWidget*>(pages_.DrumsGrid),
          static_cast<const QWidget*>(pages_.DrumTab), static_cast<const QWidget*>(pages_.OrchestraForm),
          static_cast<const QWidget*>(pages_.AccompanyForm), static_cast<const QWidget*>(pages_.Converting),
          static_cast<const QWidget*>(pages_.InstListForm)})
        if (page == widget) return true;
    return false;
}

bool PageCloseRequests::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close || !isPage(watched)) return false;
    // An empty request, or one returning false, leaves the event ignored, so the window stays
    // open.
    event->setAccepted(request_ && request_());
    return true;  // the page's own handling (hiding it) does not run
}

}  // namespace app
