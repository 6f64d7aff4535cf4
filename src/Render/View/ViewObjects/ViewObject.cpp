/*
 * Gives view objects their shared defaults: preparation that runs once, and a visibility flag
 * whose effect on the node is left to an overridable hook.
 */
#include "Render/View/ViewObjects/ViewObject.h"

#include "Render/LogLog.h"

#include <exception>

namespace Render::View::ViewObjects {

void ViewObject::Prepare()
{
    if (m_prepared) return;
    // Set before OnPrepare runs, so a preparation that throws is not tried again; pointers it did
    // not reach stay null.
    m_prepared = true;
    try {
        OnPrepare();
    } catch (const std::exception& error) {
        LogLog::Error(std::string("Preparing view object failed : ") + error.what());
    } catch (...) {
        LogLog::Error("Preparing view object failed : unknown error");
    }
}

void ViewObject::SetTitle(std::string title) { GetNode().SetName(std::move(title)); }

void ViewObject::SetLayer(std::string layerName) { GetNode().SetLayer(std::move(layerName)); }

void ViewObject::SetVisible(bool visible)
{
    m_visible = visible;
    OnSetVisible(visible);
}

void ViewObject::OnSetVisible(bool visible) { GetNode().SetActive(visible); }

void ViewObject::ResetView() { GetNode().SetActive(true); }

}  // namespace Render::View::ViewObjects
