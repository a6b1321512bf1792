// Widgets over a list of strings and section headers: dropdown, list_box, menu, tab_bar,
// tab_panel (sharing the tab strip) and collapsible.
#include "draw/canvas.h"
#include "engine.h"
#include "gui/widget.h"

namespace gui = vandrel::gui;

namespace {

// Brings a caller's index into 0..count - 1: with three items, 7 becomes 2 and -4 becomes 0. The
// count is capped at INT32_MAX before the cast so it cannot turn negative. An empty list would
// give -1, which is why callers return early on a zero count before indexing with the result.
int clamp_index(int index, size_t count) {
    return std::min(std::max(index, 0), int(std::min<size_t>(count, INT32_MAX)) - 1);
}

// A row spans the list's inner columns only, so the 1-pixel outline is never part of a row.
bool row_hot(const Vandrel& engine, int64_t x, int64_t w, int64_t top, int row_h) {
    // hot() rejects a width of zero or less, so in a list two pixels wide or narrower no row can
    // be hit.
    return engine.hot(x + 1, top, w - 2, row_h);
}

// Start and width of tab i: all tabs share one width except the last, which takes what is left
// (possibly nothing, or less than nothing, when the tabs do not fit).
void tab_span(int64_t x, int64_t w, size_t count, size_t i, int64_t tab_w, int64_t* xi, int64_t* wi) {
    *xi = x + int64_t(i) * tab_w;
    *wi = i + 1 == count ? w - int64_t(count - 1) * tab_w : tab_w;
}

// Shared width before the last tab takes the remainder. With w = 200 and three tabs it is 66,
// leaving 68 for the last; with w = 100 the minimum of 40 applies and the last gets 20. The count
// must not be zero, since it is the divisor.
int64_t tab_width(int64_t w, size_t count) {
    return std::max<int64_t>(w / int64_t(count), gui::kTabMinWidth);
}

}  // namespace

// Runs the header as a click button that toggles the list, then draws the rows and takes a choice
// from them. Returns true whenever a row is chosen, even the one already selected. The caller
// keeps the state: selected_out and open_out must be passed back in on the next call.
bool Vandrel::dropdown(int x32, int y32, int w32, const std::vector<std::string>& items, int selected_index,
                       bool open, int* selected_out, bool* open_out) {
    // Widened to 64 bits so that sums such as x + w, or the row count times the row height, do not
    // overflow int.
    const int64_t x = x32, y = y32, w = w32;
    if (selected_out) *selected_out = selected_index;
    if (open_out) *open_out = open;
    const size_t count = items.size();
    if (count == 0 || w <= 0) return false;

    const int64_t head_h = gui::kDropdownHeight, row_h = gui::kDropdownRowHeight;
    // The id depends on the header's rectangle and a fixed label, not on the items or the
    // selection, so the list may change during a press. A header that moves or is resized between
    // press and release gets another id and loses the click.
    const uint32_t id = widget_id(gui::kTagDropdown, x, y, w, head_h, "dropdown");
    bool held = false, clicked = false;
    bool head_hot = false;
    press_release(id, x, y, w, head_h, &held, &clicked, &head_hot);
    // Toggled before anything is drawn, so the panel appears or disappears in the click frame
    // itself. The opening release cannot choose a row, because the pointer is then over the header
    // and the rows start below it.
    if (clicked) open = !open;

    draw_bevel(x, y, w, head_h, gui::pick(gui::kDropdownHead, head_hot), held || open);
    // Clamped for drawing only: an out-of-range selected_index is still handed back unchanged
    // unless a row is chosen. The header also keeps the old text in the frame of the choice, as
    // selected_index changes further down.
    const int current = clamp_index(selected_index, count);
    canvas().draw_text(x + gui::kDropdownTextInset, y + gui::kDropdownHeadTextTop,
                       items[size_t(current)].c_str(), gui::kWhite);
    canvas().fill_rect(x + w - gui::kDropdownArrowBoxWidth, y, gui::kDropdownArrowBoxWidth, head_h,
                       gui::pick(gui::kDropdownArrowBox, head_hot));
    // Row k is 2k + 1 pixels wide and starts k pixels left of the tip's column, so the widths run
    // 1, 3, 5 up to 11. Open, the rows go down from y + 10 to y + 15; closed, they go up from y +
    // 15 to y + 10.
    for (int k = 0; k < gui::kDropdownArrowRows; ++k) {
        const int64_t ry = open ? y + gui::kDropdownArrowTipOpen + k : y + gui::kDropdownArrowTipClosed - k;
        canvas().fill_rect(x + w - gui::kDropdownArrowTipX - k, ry, 2 * k + 1, 1, gui::kWhite);
    }

    bool changed = false;
    // The extra 2 is the outline's top and bottom line: three items give 3 * 18 + 2 = 56. The rows
    // start one pixel below the panel's top for the same reason.
    const int64_t panel_h = int64_t(count) * row_h + 2;
    if (open) {
        canvas().fill_rect(x, y + head_h, w, panel_h, gui::kPopupColor);
        draw_frame(x, y + head_h, w, panel_h);
        int chosen = -1;
        for (size_t j = 0; j < count; ++j) {
            const int64_t row_top = y + head_h + 1 + row_h * int64_t(j);
            const bool row_is_hot = row_hot(*this, x, w, row_top, row_h);
            if (row_is_hot) canvas().fill_rect(x + 1, row_top, w - 2, row_h, gui::kDropdownHotRowColor);
            // Painted after the hot colour so that the chosen row keeps its own background under
            // the pointer; only its text still turns to the hot look.
            if (int(j) == current)
                canvas().fill_rect(x + 1, row_top, w - 2, row_h, gui::kDropdownChosenRowColor);
            canvas().draw_text(x + gui::kDropdownTextInset, row_top + gui::kDropdownRowTextTop,
                               items[j].c_str(), gui::pick(gui::kItemText, row_is_hot));
            if (row_is_hot) chosen = int(j);
        }
        // Choosing happens on the release, so a press on the header can be dragged onto an item.
        if (chosen >= 0 && left_released()) {
            selected_index = chosen;
            open = false;
            changed = true;
        }
    }
    // A release away from the header and the whole panel closes the list; the outline and the
    // bottom margin count as the panel.
    if (left_released() && !head_hot) {
        if (!hot(x, y + head_h, w, panel_h)) open = false;
    }

    if (selected_out) *selected_out = selected_index;
    if (open_out) *open_out = open;
    return changed;
}

// Scrolls first, then draws the rows that fit and selects on a press. Returns true only when the
// selection moves to another row; scrolling alone is reported through scroll_out. selected_index
// is not clamped, so a value matching no item, such as -1, simply highlights nothing.
bool Vandrel::list_box(int x32, int y32, int w32, int h32, const std::vector<std::string>& items,
                       int selected_index, int scroll_offset, int* selected_out, int* scroll_out) {
    const int64_t x = x32, y = y32, w = w32, h = h32;
    if (selected_out) *selected_out = selected_index;
    if (scroll_out) *scroll_out = scroll_offset;
    const size_t count = items.size();
    if (count == 0 || w <= 0 || h <= 0) return false;

    const int64_t row_h = gui::kListRowHeight;
    // Only whole rows count, but at least one is shown even in a box lower than a row. With h =
    // 100 and eight items, five rows are visible and max_scroll is 3.
    const int64_t visible = h < row_h ? 1 : h / row_h;
    const int64_t max_scroll = std::max<int64_t>(int64_t(count) - visible, 0);
    // The caller's offset is clamped on each call, so a list that has become shorter scrolls back
    // into range by itself.
    int64_t scroll = std::min<int64_t>(std::max<int64_t>(scroll_offset, 0), max_scroll);
    // The same number of rows per frame whatever the size of the wheel movement.
    if (hot(x, y, w, h) && wheel_delta != 0) {
        // A positive delta moves towards the first item. With max_scroll at 3, an offset of 2 goes
        // to 0 on wheel up, and on wheel down to 5, which is cut back to 3.
        scroll = wheel_delta > 0 ? std::max<int64_t>(scroll - gui::kListWheelRows, 0)
                                 : scroll + gui::kListWheelRows;
        scroll = std::min(scroll, max_scroll);
    }

    canvas().fill_rect(x, y, w, h, gui::kListColor);
    draw_frame(x, y, w, h);
    bool changed = false;
    const int64_t end = std::min<int64_t>(int64_t(count), scroll + visible);
    for (int64_t i = scroll; i < end; ++i) {
        const int64_t row_top = y + row_h * (i - scroll);
        const bool row_is_hot = row_hot(*this, x, w, row_top, row_h);
        const bool chosen = i == selected_index;
        if (chosen) {
            canvas().fill_rect(x + 1, row_top, w - 2, row_h, gui::kListChosenRowColor);
        } else if (row_is_hot) {
            canvas().fill_rect(x + 1, row_top, w - 2, row_h, gui::kListHotRowColor);
        }
        canvas().draw_text(x + gui::kListTextInset, row_top + gui::kListTextInset, items[size_t(i)].c_str(),
                           gui::pick(gui::kItemText, chosen, row_is_hot));
        // Selection on the press, as in a native list; no id is involved.
        if (row_is_hot && !chosen && left_pressed()) {
            // The pressed row has already been painted as hot, so it takes the chosen colour on
            // the next call, once the caller passes the new index in.
            selected_index = int(i);
            changed = true;
        }
    }

    // This condition also guarantees that max_scroll is at least 1, so the division below has a
    // nonzero divisor.
    if (int64_t(count) > visible) {
        const int64_t margin = gui::kScrollBarMargin;
        // The bar's length is the visible share of the track. With h = 100, five of eight rows
        // visible: 5 * 96 / 8 = 60, leaving 36 pixels of travel. At the last offset, 3 of 3, the
        // top is y + 2 + 36 and the bar ends two pixels above the list's bottom.
        const int64_t bar_h =
            std::max<int64_t>(visible * (h - 2 * margin) / int64_t(count), gui::kScrollBarMinHeight);
        const int64_t top = y + margin + scroll * (h - bar_h - 2 * margin) / max_scroll;
        canvas().fill_rect(x + w - gui::kScrollBarRight, top, gui::kScrollBarWidth, bar_h,
                           gui::kScrollBarColor);
    }

    if (selected_out) *selected_out = selected_index;
    if (scroll_out) *scroll_out = int(scroll);
    return changed;
}

// Popup that acts on the press rather than the release and needs no widget id. Returns the index
// of the row pressed in this frame, otherwise -1, and clears open_out on a choice or a press
// outside. While closed or empty it draws nothing and leaves open_out as passed.
int Vandrel::menu(int x, int y, const std::vector<std::string>& items, bool open, bool* open_out) {
    if (open_out) *open_out = open;
    const size_t count = items.size();
    if (!open || count == 0) return -1;

    int widest = 0;
    for (const std::string& item : items) {
        int tw = 0;
        text_extent(item.c_str(), &tw, nullptr);
        widest = std::max(widest, tw);
    }
    const int64_t row_h = gui::kMenuRowHeight;
    // A widest text of 100 pixels gives 100 + 2 * 8 = 116; one of 50 would give 66, so the minimum
    // of 80 applies.
    const int64_t mw = std::max<int64_t>(gui::kMenuMinWidth, int64_t(widest) + 2 * gui::kMenuTextInset);
    const int64_t mh = row_h * int64_t(count) + 2 * gui::kMenuPadding;
    // Open upward from a point near the bottom, and keep the menu inside the framebuffer.
    int64_t mx = x, my = y;
    // With a height of 200, y = 180 and three items, mh is 74 and the menu moves up to 106. The
    // checks against 0 must come last: a menu larger than the framebuffer then keeps its top-left
    // corner in view and runs over the far edges.
    if (height < my + mh) my -= mh;
    if (width < mx + mw) mx = int64_t(width) - mw;
    if (mx < 0) mx = 0;
    if (my < 0) my = 0;

    canvas().fill_rect(mx + gui::kMenuShadowOffset, my + gui::kMenuShadowOffset, mw, mh,
                       gui::kDropShadowColor);
    canvas().fill_rect(mx, my, mw, mh, gui::kPopupColor);
    draw_frame(mx, my, mw, mh);
    int result = -1;
    for (size_t i = 0; i < count; ++i) {
        const int64_t row_top = my + gui::kMenuPadding + row_h * int64_t(i);
        const bool row_is_hot = row_hot(*this, mx, mw, row_top, row_h);
        if (row_is_hot) canvas().fill_rect(mx + 1, row_top, mw - 2, row_h, gui::kMenuHotRowColor);
        // An empty string leaves a blank row, which still lights up and can be chosen like the
        // others.
        if (!items[i].empty()) {
            canvas().draw_text(mx + gui::kMenuTextInset, row_top + gui::kMenuTextTop, items[i].c_str(),
                               gui::pick(gui::kItemText, row_is_hot));
        }
        if (row_is_hot && left_pressed()) {
            result = int(i);
            open = false;
        }
    }
    // A press anywhere outside dismisses the menu; a press on its margins does not.
    if (left_pressed()) {
        if (!hot(mx, my, mw, mh)) open = false;
    }

    if (open_out) *open_out = open;
    return result;
}

// Draws and runs the tabs for tab_bar and tab_panel; returns the clicked index or -1. Both callers
// ensure a non-empty list, which the width division needs, and pass a selection already clamped.
// The bottom edge is left to them, since each joins the strip to what lies below differently.
int Vandrel::tab_strip(uint32_t tag, int64_t x, int64_t y, int64_t w, const std::vector<std::string>& tabs,
                       int selected, bool follow_click) {
    const size_t count = tabs.size();
    const int64_t tab_w = tab_width(w, count), tab_h = gui::kTabHeight;
    int current = selected;
    int clicked_index = -1;
    for (size_t i = 0; i < count; ++i) {
        int64_t xi = 0, wi = 0;
        tab_span(x, w, count, i, tab_w, &xi, &wi);
        const char* label_text = tabs[i].c_str();
        // The tab's own left edge goes into the hash, so tabs with equal labels get different
        // input, and the tag does the same for a bar and a panel in one place. Changing a label or
        // the number of tabs during a press can change the id and drop the click.
        const uint32_t id = widget_id(tag, xi, y, wi, tab_h, label_text);
        bool held = false, clicked = false;
        // Also lets go of the press when the release comes, wherever the pointer is.
        bool is_hot = false;
        press_release(id, xi, y, wi, tab_h, &held, &clicked, &is_hot);
        const bool is_selected = int(i) == current;

        if (is_selected) {
            const Color fill = gui::pick(gui::kChosenTab, held, is_hot);
            canvas().fill_rect(xi, y, wi, tab_h, fill);
            canvas().fill_rect(xi, y, wi, gui::kTabStripeHeight, gui::kAccentColor);
            canvas().fill_rect(xi + 1, y + tab_h - 1, wi - 2, 1, fill);
        } else {
            canvas().fill_rect(xi, y, wi, tab_h, gui::pick(gui::kTab, held, is_hot));
        }
        // Drawn after the fills so the outline stays visible. Its top line covers the first row of
        // the chosen tab's stripe, leaving two of the three rows showing.
        const int64_t right = xi + wi - 1, bottom = y + tab_h - 1;
        canvas().draw_line(xi, y, xi, bottom, gui::kFrameColor);
        canvas().draw_line(right, y, right, bottom, gui::kFrameColor);
        canvas().draw_line(xi, y, right, y, gui::kFrameColor);
        if (label_text[0] != '\0') {
            int lw = 0, lh = 0;
            text_extent(label_text, &lw, &lh);
            // Centred per axis: a 50-pixel label in an 80-pixel tab starts 15 pixels in. When no
            // room is left over, a difference of zero included, it starts at the fixed inset
            // instead.
            const int64_t dx = wi - lw, dy = tab_h - lh;
            const int64_t inset = gui::kTabTextInset;
            draw_shadowed_text(xi + (dx > 0 ? dx >> 1 : inset), y + (dy > 0 ? dy >> 1 : inset), label_text,
                               gui::pick(gui::kTabText, is_selected, is_hot), gui::kTabTextShadowColor);
        }
        if (clicked) {
            clicked_index = int(i);
            // The clicked tab is already painted by now, so within this loop the change affects
            // only tabs to its right: with tab 2 selected and tab 0 clicked, tab 2 is drawn as not
            // chosen in the same frame.
            if (follow_click) current = int(i);
        }
    }
    return clicked_index;
}

// Returns true only when a tab other than the one shown is clicked. An out-of-range selected_tab
// is clamped for drawing and comparison, while selected_out returns it as given until such a
// click.
bool Vandrel::tab_bar(int x, int y, int w, const std::vector<std::string>& tabs, int selected_tab,
                      int* selected_out) {
    if (selected_out) *selected_out = selected_tab;
    const size_t count = tabs.size();
    if (count == 0 || w <= 0) return false;
    const int current = clamp_index(selected_tab, count);
    // The strip keeps showing the old selection in the click frame.
    const int clicked = tab_strip(gui::kTagTabBar, x, y, w, tabs, current, false);
    bool changed = false;
    if (clicked >= 0 && clicked != current) {
        selected_tab = clicked;
        changed = true;
    }
    const int64_t bottom = int64_t(y) + gui::kTabHeight - 1;
    canvas().draw_line(x, bottom, int64_t(x) + w - 1, bottom, gui::kFrameColor);
    if (selected_out) *selected_out = selected_tab;
    return changed;
}

// Returns the tab to show, already following a click, so the caller can fill the page for the new
// tab in the same frame. Unlike tab_bar it returns the clamped index, except for an empty list or
// size, where selected_tab comes back untouched.
int Vandrel::tab_panel(int x32, int y32, int w32, int h32, const std::vector<std::string>& tabs,
                       int selected_tab, int* content_x, int* content_y, int* content_w, int* content_h) {
    const int64_t x = x32, y = y32, w = w32, h = h32;
    const int64_t tab_h = gui::kTabHeight, inset = gui::kTabPageInset;
    // Set before the early return, so the caller gets a content rectangle even when nothing is
    // drawn. A panel at 10, 10 of 200 by 100 gives 14, 40, 192 by 66. Width and height can come
    // out negative for a panel smaller than its insets.
    if (content_x) *content_x = gui::clamp_i32(x + inset);
    if (content_y) *content_y = gui::clamp_i32(y + tab_h + inset);
    if (content_w) *content_w = gui::clamp_i32(w - 2 * inset);
    if (content_h) *content_h = gui::clamp_i32(h - tab_h - 2 * inset);
    const size_t count = tabs.size();
    if (count == 0 || w <= 0 || h <= 0) return selected_tab;

    int current = clamp_index(selected_tab, count);
    const int clicked = tab_strip(gui::kTagTabPanel, x, y, w, tabs, current, true);
    if (clicked >= 0) current = clicked;

    const int64_t right = x + w - 1, bottom = y + h - 1, page_top = y + tab_h;
    canvas().fill_rect(x, page_top, w, h - tab_h, gui::kTabPageColor);
    canvas().draw_line(x, page_top, right, page_top, gui::kFrameColor);
    canvas().draw_line(x, bottom, right, bottom, gui::kFrameColor);
    canvas().draw_line(x, page_top, x, bottom, gui::kFrameColor);
    canvas().draw_line(right, page_top, right, bottom, gui::kFrameColor);
    // Open the panel's top line under the selected tab so tab and page read as one surface.
    int64_t xs = 0, ws = 0;
    // Uses the same width and span helpers as the strip, so the gap lands exactly under the drawn
    // tab. It must be painted after the page's top line, and it leaves out one column on each side
    // to keep the tab's side lines joined to that line.
    tab_span(x, w, count, size_t(current), tab_width(w, count), &xs, &ws);
    canvas().fill_rect(xs + 1, page_top, ws - 2, 1, gui::kTabPageColor);
    return current;
}

// Draws only the header and reports the click; the caller shows or skips the section's body
// according to open_out. The title is part of the id, so changing it during a press drops the
// click.
bool Vandrel::collapsible(int x32, int y32, int w32, const char* title, bool open, bool* open_out) {
    const int64_t x = x32, y = y32, w = w32;
    if (open_out) *open_out = open;
    if (w <= 0) return false;
    const int64_t h = gui::kHeaderHeight;
    const uint32_t id = widget_id(gui::kTagCollapsible, x, y, w, h, title);
    bool held = false, clicked = false;
    bool is_hot = false;
    press_release(id, x, y, w, h, &held, &clicked, &is_hot);
    canvas().fill_rect(x, y, w, h, gui::pick(gui::kHeader, held, is_hot));
    draw_frame(x, y, w, h);
    // The click frame still shows the old arrow.
    const gui::Triangle& arrow = open ? gui::kHeaderArrowOpen : gui::kHeaderArrowClosed;
    canvas().fill_triangle(x + arrow.x0, y + arrow.y0, x + arrow.x1, y + arrow.y1, x + arrow.x2, y + arrow.y2,
                           gui::kWhite);
    if (gui::has_text(title))
        canvas().draw_text(x + gui::kHeaderTextLeft, y + gui::kHeaderTextTop, title, gui::kWhite);
    // Flipped after the drawing but before open_out is written, so the caller already has the new
    // state in the click frame.
    if (clicked) open = !open;
    if (open_out) *open_out = open;
    return clicked;
}
