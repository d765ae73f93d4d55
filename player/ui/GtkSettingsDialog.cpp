/*
 * Builds the settings dialog's GTK widgets, one per controller control id, fills them from the
 * controller's state and connects their signals so that the user's actions go back to the
 * controller. Each control is kept in controls_ by id, and the id is also attached to its widget
 * so that the shared static signal handlers can tell which control fired. Refresh writes the
 * controller's state into the widgets with refreshing_ set, and the toggle, list and slider
 * handlers check that flag to tell this from the user's actions. When another X client destroys
 * the window, an event filter destroys the widgets first and an X error handler drops the
 * BadWindow errors still on their way for it. The destroy handler then empties window_ and
 * controls_, so later calls do nothing.
 */
#include "player/ui/GtkSettingsDialog.h"

#include <gtk/gtk.h>

#include <cmath>
#include <mutex>
#include <set>

#include "platform/crt/WideString.h"

// Last: they bring Xlib's macros (and so the build compiles this source alone).
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

namespace player {

namespace {

namespace id = dialog_id;

// Texts of the layout that no string table gives.
constexpr const char* kGroupTitle = "Settings";
constexpr const char* kPriorityLabel = "Execution priority:";
constexpr const char* kVolumeLabel = "Sound volume";
// Key under which AddControl attaches each widget's control id; ControlId reads it back in the
// signal handlers.
constexpr const char* kControlIdKey = "orvanta-control-id";
// Pixel gap between boxed and gridded widgets, doubled between the grid's columns; kBorder is the
// border width of the content box and the grid.
constexpr int kSpacing = 6;
constexpr int kBorder = 10;

// Gives 0 for a widget with no id attached, since GLib then returns a null pointer.
int ControlId(GtkWidget* widget)
{
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kControlIdKey));
}

// Controller texts are UTF-16; GTK takes UTF-8.
std::string Utf8(const std::u16string& text) { return crt::ToUtf8(text); }

// Start-aligned in its cell; used both for the fixed texts and for the labels the controller
// fills.
GtkWidget* StaticLabel(const char* text)
{
    GtkWidget* label = gtk_label_new(text);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    return label;
}

// Another client destroyed the dialog's X window. Told of it, the toolkit
// tears the widgets down over a window that is already gone, with a warning
// and criticals. The dialog is destroyed here first, the usual way, before
// the event is translated (the toolkit then takes the event as the end of a
// window it destroyed itself); its requests to the window that is gone fail
// inside an error trap, harmlessly.
// Requests the toolkit made before it heard that another client destroyed
// the dialog's window (a cursor, an input mask) fail with BadWindow when the
// server reaches them, and the toolkit's handler ends the program on any
// error it did not expect. Such errors on a window of a dialog of ours are
// the expected end of that window and are dropped; every other error goes to
// the handler that was there before.
class DialogWindowErrors {
public:
    // The function-local static runs XSetErrorHandler only on the first call, so the handler found
    // then (not Handle itself) is the one kept for forwarding. Window ids are only ever added.
    static void Watch(unsigned long window)
    {
        std::lock_guard lock(Mutex());
        // Kept after the window goes: its errors may still be on their way.
        Windows().insert(window);
        static const XErrorHandler previous = XSetErrorHandler(Handle);
        Previous() = previous;
    }

private:
    // A BadWindow on a watched window ends here. Any other error goes to the earlier handler,
    // which is called after the lock is released so that it never runs with the mutex held; with
    // no earlier handler the error is dropped.
    static int Handle(Display* display, XErrorEvent* error)
    {
        XErrorHandler previous = nullptr;
        {
            std::lock_guard lock(Mutex());
            if (error->error_code == BadWindow && Windows().contains(error->resourceid))
                return 0;
            previous = Previous();
        }
        return previous ? previous(display, error) : 0;
    }

    // Function-local statics, so each is built on first use and does not depend on the order in
    // which other sources initialise their statics.
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::set<unsigned long>& Windows()
    {
        static std::set<unsigned long> windows;
        return windows;
    }
    static XErrorHandler& Previous()
    {
        static XErrorHandler previous = nullptr;
        return previous;
    }
};

// Connected to realize, when the dialog's X window first exists: its XID is registered for dropped
// errors. Windows of other GDK backends are left alone.
void WatchErrorsOnItsXWindow(GtkWidget* toplevel, gpointer)
{
    GdkWindow* window = gtk_widget_get_window(toplevel);
    if (window && GDK_IS_X11_WINDOW(window))
        DialogWindowErrors::Watch(GDK_WINDOW_XID(window));
}

// Installed for all windows (null GdkWindow in Build), so it sees every X event and must pick out
// the DestroyNotify for this dialog's own X window. Every event, this one included, still goes on
// to GDK.
GdkFilterReturn DestroyWithItsXWindow(GdkXEvent* xevent, GdkEvent*, gpointer toplevel)
{
    const auto* event = static_cast<const XEvent*>(xevent);
    auto* widget = static_cast<GtkWidget*>(toplevel);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (event->type != DestroyNotify || !window || !GDK_IS_X11_WINDOW(window) ||
        event->xdestroywindow.window != GDK_WINDOW_XID(window))
        return GDK_FILTER_CONTINUE;
    GdkDisplay* display = gdk_window_get_display(window);
    // Destroying widgets whose server window is gone issues requests that fail; the trap catches
    // their errors and discards them.
    gdk_x11_display_error_trap_push(display);
    gtk_widget_destroy(widget);
    gdk_x11_display_error_trap_pop_ignored(display);
    return GDK_FILTER_CONTINUE;
}

} // namespace

GtkSettingsDialog::GtkSettingsDialog(SettingsDialogController& controller) : controller_(controller)
{
    Build();
    for (const auto& [controlId, control] : controls_)
        Refresh(controlId);
    // Signals are connected only after every control's first Refresh, so filling the widgets
    // cannot reach the controller.
    for (const auto& [controlId, control] : controls_)
        Connect(controlId, control);
}

GtkSettingsDialog::~GtkSettingsDialog()
{
    // window_ is null once the window was destroyed from outside, so nothing is destroyed twice.
    // Destroying it here also runs OnDestroyed, which removes the event filter that holds window_
    // as its data.
    if (window_)
        gtk_widget_destroy(window_);
}

GtkWidget* GtkSettingsDialog::AddControl(int controlId, Kind kind)
{
    // Widgets start empty; their texts, items and state come from Refresh. The slider's 0..100
    // range is replaced by the controller's range there. An id already present is replaced in
    // controls_.
    GtkWidget* widget = nullptr;
    switch (kind) {
    case Kind::Label: widget = StaticLabel(""); break;
    case Kind::Button: widget = gtk_button_new_with_label(""); break;
    case Kind::CheckBox: widget = gtk_check_button_new_with_label(""); break;
    case Kind::List: widget = gtk_combo_box_text_new(); break;
    case Kind::Slider:
        widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
        gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
        gtk_range_set_round_digits(GTK_RANGE(widget), 0);
        gtk_widget_set_hexpand(widget, TRUE);
        break;
    }
    // The id goes on the widget so that a shared static handler can tell which control sent a
    // signal.
    g_object_set_data(G_OBJECT(widget), kControlIdKey, GINT_TO_POINTER(controlId));
    controls_[controlId] = Control{kind, widget};
    return widget;
}

void GtkSettingsDialog::Build()
{
    // Only the content box is shown at the end of Build, so the toplevel stays hidden until Show.
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_title(GTK_WINDOW(window_), Utf8(controller_.Title()).c_str());
    // delete-event turns the close box into the Hide command; destroy clears the dialog's pointers
    // whoever destroyed the window.
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroyed), this);
    // The filter gets the toplevel as data to compare against; OnDestroyed removes it with the
    // same function and data.
    gdk_window_add_filter(nullptr, DestroyWithItsXWindow, window_);
    // The X window exists only once the toplevel is realized, so its id is registered then.
    g_signal_connect(window_, "realize", G_CALLBACK(WatchErrorsOnItsXWindow), nullptr);

    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
    gtk_container_set_border_width(GTK_CONTAINER(content), kBorder);
    gtk_container_add(GTK_CONTAINER(window_), content);
    gtk_box_pack_start(GTK_BOX(content), AddControl(id::kTopText, Kind::Label), FALSE, FALSE, 0);

    GtkWidget* group = gtk_frame_new(kGroupTitle);
    gtk_box_pack_start(GTK_BOX(content), group, FALSE, FALSE, 0);
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), kSpacing);
    gtk_grid_set_column_spacing(GTK_GRID(grid), kSpacing * 2);
    gtk_container_set_border_width(GTK_CONTAINER(grid), kBorder);
    gtk_container_add(GTK_CONTAINER(group), grid);

    int row = 0;
    // Each check box spans both columns; each later row pairs a label in column 0 with its control
    // in column 1. Labels made by StaticLabel are not in controls_, while the picture position
    // label is filled by the controller.
    for (const int checkBox : {id::kDontShowAtStartup, id::kAutorun, id::kMuteSound, id::kShowIcons})
        gtk_grid_attach(GTK_GRID(grid), AddControl(checkBox, Kind::CheckBox), 0, row++, 2, 1);
    gtk_grid_attach(GTK_GRID(grid), StaticLabel(kPriorityLabel), 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), AddControl(id::kPriority, Kind::List), 1, row++, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), AddControl(id::kPicturePositionLabel, Kind::Label), 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), AddControl(id::kPicturePosition, Kind::List), 1, row++, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), StaticLabel(kVolumeLabel), 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), AddControl(id::kVolume, Kind::Slider), 1, row++, 1, 1);

    gtk_box_pack_start(GTK_BOX(content), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), kSpacing);
    // Packed at the end of the button box, in this order.
    for (const int button : {id::kMoreWallpapers, id::kOpenFaq, id::kHide})
        gtk_container_add(GTK_CONTAINER(buttons), AddControl(button, Kind::Button));
    gtk_box_pack_start(GTK_BOX(content), buttons, FALSE, FALSE, 0);
    gtk_widget_show_all(content);
}

// Each widget is connected to the one handler for its kind, with the dialog as user data; labels
// match no entry and get no signal.
void GtkSettingsDialog::Connect(int, const Control& control)
{
    struct Signal {
        Kind kind;
        const char* name;
        GCallback callback;
    };
    static const Signal kSignals[] = {
        {Kind::Button, "clicked", G_CALLBACK(OnClicked)},
        {Kind::CheckBox, "toggled", G_CALLBACK(OnToggled)},
        {Kind::List, "changed", G_CALLBACK(OnListChanged)},
        {Kind::Slider, "value-changed", G_CALLBACK(OnSliderChanged)},
    };
    for (const Signal& signal : kSignals) {
        if (signal.kind == control.kind)
            g_signal_connect(control.widget, signal.name, signal.callback, this);
    }
}

const GtkSettingsDialog::Control* GtkSettingsDialog::Find(int controlId) const
{
    const auto found = controls_.find(controlId);
    // Null for an unknown id, and for every id once the window was destroyed and controls_
    // emptied.
    return found == controls_.end() ? nullptr : &found->second;
}

void GtkSettingsDialog::RefreshList(GtkWidget* widget, const DialogControl& state)
{
    GtkComboBoxText* list = GTK_COMBO_BOX_TEXT(widget);
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(widget));
    // Rebuilt only when the items differ, so that a selection change leaves
    // an open list alone.
    bool same = gtk_tree_model_iter_n_children(model, nullptr) == static_cast<int>(state.items.size());
    for (std::size_t index = 0; same && index < state.items.size(); ++index) {
        GtkTreeIter iter;
        gchar* text = nullptr;
        // If the row cannot be fetched, text stays null, which counts as a difference and ends the
        // loop.
        if (gtk_tree_model_iter_nth_child(model, &iter, nullptr, static_cast<int>(index)))
            gtk_tree_model_get(model, &iter, 0, &text, -1);
        same = text && Utf8(state.items[index]) == text;
        g_free(text);
    }
    if (!same) {
        gtk_combo_box_text_remove_all(list);
        for (const std::u16string& item : state.items)
            gtk_combo_box_text_append_text(list, Utf8(item).c_str());
    }
    // Called only from Refresh, so the changed signal this emits is ignored; -1 leaves no item
    // chosen.
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget), state.selection);
}

void GtkSettingsDialog::Refresh(int controlId)
{
    const Control* control = Find(controlId);
    // An unknown id or a destroyed dialog: nothing to show.
    if (!control)
        return;
    const DialogControl& state = controller_.Control(controlId);
    const std::string text = Utf8(state.text);
    // Setting a check box's state, a list's selection or a slider's value emits the same signals
    // as the user's actions; the flag makes the handlers ignore them.
    refreshing_ = true;
    switch (control->kind) {
    case Kind::Label: gtk_label_set_text(GTK_LABEL(control->widget), text.c_str()); break;
    case Kind::Button: gtk_button_set_label(GTK_BUTTON(control->widget), text.c_str()); break;
    case Kind::CheckBox:
        gtk_button_set_label(GTK_BUTTON(control->widget), text.c_str());
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control->widget), state.checked);
        break;
    case Kind::List: RefreshList(control->widget, state); break;
    case Kind::Slider:
        // The upper bound is kept at least one above the lower, so a controller range with max <=
        // min still gives GTK a non-empty range: min 0, max 0 becomes 0..1.
        gtk_range_set_range(GTK_RANGE(control->widget), state.rangeMin,
                            std::max(state.rangeMin + 1, state.rangeMax));
        gtk_range_set_value(GTK_RANGE(control->widget), state.position);
        break;
    }
    refreshing_ = false;
}

void GtkSettingsDialog::Show()
{
    // Show, Hide and Iconify do nothing once the window is gone.
    if (window_)
        gtk_window_present(GTK_WINDOW(window_));
}

void GtkSettingsDialog::Hide()
{
    if (window_)
        gtk_widget_hide(window_);
}

void GtkSettingsDialog::Iconify()
{
    if (window_)
        gtk_window_iconify(GTK_WINDOW(window_));
}

bool GtkSettingsDialog::IsVisible() const { return window_ && gtk_widget_get_visible(window_); }

std::string GtkSettingsDialog::Title() const
{
    // Queries answer as for an empty dialog once window_ is null: empty strings, false, -1 or 0.
    const char* title = window_ ? gtk_window_get_title(GTK_WINDOW(window_)) : nullptr;
    return title ? title : "";
}

std::string GtkSettingsDialog::Text(int controlId) const
{
    const Control* control = Find(controlId);
    if (!control)
        return {};
    const char* text = nullptr;
    switch (control->kind) {
    case Kind::Label: text = gtk_label_get_text(GTK_LABEL(control->widget)); break;
    case Kind::Button:
    case Kind::CheckBox: text = gtk_button_get_label(GTK_BUTTON(control->widget)); break;
    case Kind::List: {
        // The active text is a newly allocated string, so it is copied and freed.
        gchar* chosen = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(control->widget));
        std::string result = chosen ? chosen : "";
        g_free(chosen);
        return result;
    }
    // A slider has no text; its value is read through SliderPosition.
    case Kind::Slider: break;
    }
    return text ? text : "";
}

bool GtkSettingsDialog::IsChecked(int controlId) const
{
    const Control* control = Find(controlId);
    return control && control->kind == Kind::CheckBox &&
           gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(control->widget));
}

// -1 also when a list has no active item.
int GtkSettingsDialog::Selection(int controlId) const
{
    const Control* control = Find(controlId);
    if (!control || control->kind != Kind::List)
        return -1;
    return gtk_combo_box_get_active(GTK_COMBO_BOX(control->widget));
}

int GtkSettingsDialog::SliderPosition() const
{
    const Control* control = Find(dialog_id::kVolume);
    // The slider's value is a double; it is rounded to nearest, as in OnSliderChanged, so 42.6
    // gives 43. Only the volume control is a slider.
    return control ? static_cast<int>(std::lround(gtk_range_get_value(GTK_RANGE(control->widget)))) : 0;
}

void GtkSettingsDialog::Click(int controlId)
{
    const Control* control = Find(controlId);
    // gtk_button_clicked on a check box also toggles it, so the controller hears of it through
    // OnToggled, as if the user had clicked it.
    if (control && (control->kind == Kind::Button || control->kind == Kind::CheckBox))
        gtk_button_clicked(GTK_BUTTON(control->widget));
}

void GtkSettingsDialog::ChooseItem(int controlId, int index)
{
    const Control* control = Find(controlId);
    if (control && control->kind == Kind::List)
        gtk_combo_box_set_active(GTK_COMBO_BOX(control->widget), index);
}

void GtkSettingsDialog::MoveSlider(int position)
{
    if (const Control* control = Find(dialog_id::kVolume))
        gtk_range_set_value(GTK_RANGE(control->widget), position);
}

void GtkSettingsDialog::RequestClose()
{
    // The delete request ends in OnDelete, which keeps the window.
    if (window_)
        gtk_window_close(GTK_WINDOW(window_));
}

// ---- signals

void GtkSettingsDialog::OnClicked(GtkWidget* widget, void* self)
{
    // No refreshing_ check: Refresh only relabels buttons, which emits no clicked.
    auto* dialog = static_cast<GtkSettingsDialog*>(self);
    dialog->controller_.Click(ControlId(widget));
}

void GtkSettingsDialog::OnToggled(GtkWidget* widget, void* self)
{
    auto* dialog = static_cast<GtkSettingsDialog*>(self);
    // A toggle made by Refresh already shows the controller's own state; passing it on would make
    // the controller flip it again.
    if (dialog->refreshing_)
        return;
    // The check box has toggled itself; the controller toggles its state
    // and then shows what is really so.
    dialog->controller_.Click(ControlId(widget));
}

void GtkSettingsDialog::OnListChanged(GtkWidget* widget, void* self)
{
    auto* dialog = static_cast<GtkSettingsDialog*>(self);
    const int index = gtk_combo_box_get_active(GTK_COMBO_BOX(widget));
    // An emptied or unselected list reports -1, which is no item to send.
    if (dialog->refreshing_ || index < 0)
        return;
    dialog->controller_.SelectItem(ControlId(widget), index);
}

void GtkSettingsDialog::OnSliderChanged(GtkWidget* widget, void* self)
{
    auto* dialog = static_cast<GtkSettingsDialog*>(self);
    if (dialog->refreshing_)
        return;
    // Rounded to the nearest whole step before the controller sees it.
    dialog->controller_.MoveSlider(static_cast<int>(std::lround(gtk_range_get_value(GTK_RANGE(widget)))));
}

int GtkSettingsDialog::OnDelete(GtkWidget*, void*, void* self)
{
    auto* dialog = static_cast<GtkSettingsDialog*>(self);
    // The close box is the Hide button, and the window stays.
    dialog->controller_.OnCommand(MakeCommand(dialog_id::kHide, BN_CLICKED));
    // TRUE stops the default handler, which would destroy the window.
    return TRUE;
}

// The window goes with every widget in it, whoever destroyed it: none of
// them may be touched again.
void GtkSettingsDialog::OnDestroyed(GtkWidget* widget, void* self)
{
    // Removed with the same function and data that Build added, so no later X event reaches a
    // destroyed widget.
    gdk_window_remove_filter(nullptr, DestroyWithItsXWindow, widget);
    auto* dialog = static_cast<GtkSettingsDialog*>(self);
    dialog->window_ = nullptr;
    // With controls_ empty, Find returns null for every id, so Refresh, the queries and the
    // actions do nothing.
    dialog->controls_.clear();
}

} // namespace player
