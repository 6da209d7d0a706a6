// SPDX-License-Identifier: MIT
#include "app/sheet/gallery.h"

#include <cstdio>

#include "platform/cp437.h"

namespace sheet {
namespace {

// A host name as UTF-8: what reads as UTF-8 stays, any other byte is its Latin-1 letter.
std::string asUtf8(std::string_view text) {
    // Works through the text a character at a time, so one stray byte does not spoil the valid
    // letters around it.
    std::string out;
    while (!text.empty()) {
        std::string_view rest = text;
        char32_t c = 0;
        // What was taken is the difference in length between text and rest, so a valid sequence is
        // copied byte for byte; the decoded c itself is not needed.
        if (pc::takeUtf8(rest, c)) {
            out.append(text.substr(0, text.size() - rest.size()));
            text = rest;
        } else {
            // The cast keeps a byte above 0x7F from being sign-extended: E9 becomes U+00E9,
            // written as C3 A9. One byte is dropped and decoding starts afresh at the next.
            pc::appendUtf8(out, static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
        }
    }
    return out;
}

// Returns the text with its surrounding quotes. Going byte by byte is enough after asUtf8: the
// bytes of a longer UTF-8 sequence are all 0x80 or above, so none can pass for a quote, a
// backslash or a control character.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : asUtf8(text)) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Serves both for text between tags and for attribute values, which is why the two kinds of quote
// are replaced as well. It must be applied once to each value: a second pass would turn &amp; into
// &amp;amp;.
std::string html(std::string_view text) {
    std::string out;
    for (char c : asUtf8(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// A path that ends in a slash gives an empty name here; trailing slashes are not trimmed.
std::string leafOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Failure goes before warning, since an entry can carry both: a picture converted with a warning
// whose thumbnail could not be written has warned set and shown cleared.
const char* statusOf(const GalleryEntry& e) { return !e.shown ? "failed" : e.warned ? "warning" : "shown"; }

// For example "mode 19, 320x200, 256 colours". The page puts this in the facts span, and the
// script reads it from there for the caption of the large picture.
std::string factsOf(const GalleryEntry& e) {
    return "mode " + std::to_string(e.mode) + ", " + std::to_string(e.width) + "x" + std::to_string(e.height) + ", " +
           std::to_string(e.colours) + " colours";
}

}  // namespace

// Writes one object a line. Name, type and status are there for each entry; the message and the
// measurements depend on the entry, so a reader of the list must take them as optional.
std::string galleryJson(const std::vector<GalleryEntry>& entries) {
    std::string out = "[\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const GalleryEntry& e = entries[i];
        out += "  {\"name\": " + jsonString(e.name) + ", \"type\": " + jsonString(e.type) +
               ", \"status\": " + jsonString(statusOf(e));
        if (!e.message.empty()) out += ", \"message\": " + jsonString(e.message);
        // An entry that is not shown has no picture to point to, so its sizes and file names are
        // left out rather than given as zeros and empty strings.
        if (e.shown) {
            out += ", \"mode\": " + std::to_string(e.mode) + ", \"width\": " + std::to_string(e.width) +
                   ", \"height\": " + std::to_string(e.height) + ", \"colours\": " + std::to_string(e.colours) +
                   ", \"pixelAspect\": [" + std::to_string(e.aspectWidth) + ", " + std::to_string(e.aspectHeight) +
                   "], \"picture\": " + jsonString(e.picture) + ", \"thumbnail\": " + jsonString(e.thumbnail);
        }
        // JSON allows no comma after the last element of an array.
        out += i + 1 < entries.size() ? "},\n" : "}\n";
    }
    return out + "]\n";
}

// The ids (grid, viewer, full, caption), the classes (tile, failed, name, facts) and data-shape
// written here are what kGalleryScript and kGalleryStyle look for, so a change to one of them has
// to be made in all three. The tile size reaches the style as two CSS variables on the grid.
std::string galleryPage(const std::vector<GalleryEntry>& entries, const std::string& title, int tileWidth,
                        int tileHeight) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>" +
        html(title) + "</title>\n<link rel=\"stylesheet\" href=\"gallery.css\">\n</head>\n<body>\n<header><h1>" +
        html(title) + "</h1><p>" + std::to_string(entries.size()) +
        " pictures as the PC showed them. Arrows move, Enter shows the picture, Esc goes back.</p></header>\n"
        "<main id=\"grid\" style=\"--tile-width: " +
        std::to_string(tileWidth) + "px; --tile-height: " + std::to_string(tileHeight) + "px\">\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const GalleryEntry& e = entries[i];
        const std::string name = html(leafOf(e.name));
        // The products are taken in 64 bits, as two 32-bit factors can overflow. 320x200 with
        // pixels of 5 to 6 gives "1600 / 1200", which is 4:3. That form is both a CSS aspect-ratio
        // and what fit() splits at the slash.
        if (e.shown) {
            // The shape the picture had on the monitor: its pixels times their aspect.
            out += "<a class=\"tile\" href=\"" + html(e.picture) + "\" data-shape=\"" +
                   std::to_string(static_cast<uint64_t>(e.width) * e.aspectWidth) + " / " +
                   std::to_string(static_cast<uint64_t>(e.height) * e.aspectHeight) + "\" title=\"" + html(e.name) +
                   "\"><img src=\"" + html(e.thumbnail) + "\" width=\"" + std::to_string(e.thumbnailWidth) +
                   "\" height=\"" + std::to_string(e.thumbnailHeight) + "\" alt=\"" + name +
                   "\"><span class=\"name\">" + name + "</span><span class=\"facts\">" + html(factsOf(e)) +
                   "</span></a>\n";
        } else {
            // A div takes no keyboard focus by itself; tabindex lets select() focus it like the
            // links. The failed class makes show() refuse it, so it needs neither data-shape nor
            // facts.
            out += "<div class=\"tile failed\" tabindex=\"0\" title=\"" + html(e.name) +
                   "\"><span class=\"why\">Not shown: " + html(e.message) + "</span><span class=\"name\">" + name +
                   "</span></div>\n";
        }
    }
    // The script comes last so that the tiles and the viewer exist when it looks them up.
    out += "</main>\n<div id=\"viewer\" hidden><img id=\"full\" alt=\"\"><p id=\"caption\"></p></div>\n"
           "<script src=\"gallery.js\"></script>\n</body>\n</html>\n";
    return out;
}

// The script keeps two things: at, the selected tile, and open, whether the viewer is up. select()
// clamps its index, so with four columns Down goes from 1 to 5, or to the last tile if there are
// fewer. show() returns false for a failed tile, which lets step() pass over it. In a window of
// 1280x800, fit() gives a 4:3 picture min(1228.8, 938.7), so 938 pixels of width. The text must
// not contain a parenthesis followed by a double quote, which would end the literal.
const char* const kGalleryScript =
    R"(// The keys of the gallery: arrows move between the tiles, Enter shows the picture at
// the shape the monitor gave it, Esc goes back; in the picture the arrows show the next.
'use strict';
(function () {
  const tiles = Array.from(document.querySelectorAll('#grid .tile'));
  const viewer = document.getElementById('viewer');
  const full = document.getElementById('full');
  const caption = document.getElementById('caption');
  let at = 0;
  let open = false;

  function select(index) {
    if (tiles.length === 0) return;
    at = Math.max(0, Math.min(tiles.length - 1, index));
    tiles.forEach((tile, i) => tile.classList.toggle('selected', i === at));
    tiles[at].focus({ preventScroll: true });
    tiles[at].scrollIntoView({ block: 'nearest' });
  }

  // The tiles of the first row share its top.
  function columns() {
    if (tiles.length === 0) return 1;
    const top = tiles[0].offsetTop;
    let n = 0;
    while (n < tiles.length && tiles[n].offsetTop === top) n++;
    return Math.max(1, n);
  }

  function fit() {
    const shape = (full.dataset.shape || '4 / 3').split('/').map(Number);
    const ratio = shape[0] / shape[1];
    const width = Math.min(window.innerWidth * 0.96, window.innerHeight * 0.88 * ratio);
    full.style.width = Math.max(1, Math.floor(width)) + 'px';
  }

  function show(index) {
    const tile = tiles[index];
    if (!tile || tile.classList.contains('failed')) return false;
    select(index);
    full.dataset.shape = tile.dataset.shape;
    full.style.aspectRatio = tile.dataset.shape;
    full.src = tile.getAttribute('href');
    full.alt = tile.title;
    caption.textContent = tile.title + ' \u2014 ' + tile.querySelector('.facts').textContent;
    fit();
    viewer.hidden = false;
    open = true;
    return true;
  }

  function close() {
    viewer.hidden = true;
    open = false;
    select(at);
  }

  // The next picture that was shown, in the direction given.
  function step(direction) {
    for (let i = at + direction; i >= 0 && i < tiles.length; i += direction) {
      if (show(i)) return;
    }
  }

  document.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    let handled = true;
    if (open) {
      if (event.key === 'Escape' || event.key === 'Backspace') close();
      else if (event.key === 'ArrowRight' || event.key === 'ArrowDown' || event.key === ' ') step(1);
      else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') step(-1);
      else handled = false;
    } else if (event.key === 'ArrowRight') select(at + 1);
    else if (event.key === 'ArrowLeft') select(at - 1);
    else if (event.key === 'ArrowDown') select(at + columns());
    else if (event.key === 'ArrowUp') select(at - columns());
    else if (event.key === 'Home') select(0);
    else if (event.key === 'End') select(tiles.length - 1);
    else if (event.key === 'Enter') show(at);
    else handled = false;
    if (handled) event.preventDefault();
  });

  tiles.forEach((tile, i) => {
    tile.addEventListener('click', (event) => {
      event.preventDefault();
      if (!show(i)) select(i);
    });
  });
  viewer.addEventListener('click', close);
  window.addEventListener('resize', () => { if (open) fit(); });
  select(0);
})();
)";

// The tile's border is transparent until selected, so selecting moves nothing. The failed panel is
// 8 pixels short because its padding adds 4 above and below. The rule for the hidden viewer is
// needed because its display: flex would otherwise override the hidden attribute.
const char* const kGalleryStyle = R"(/* The gallery's own look: dark, as the PC's screen around its pictures. */
body { margin: 0; background: #202020; color: #aaa; font: 14px/1.3 monospace; }
header { padding: 8px 16px; }
h1 { margin: 0; font-size: 18px; color: #fff; font-weight: normal; }
header p { margin: 4px 0 0; }
#grid { display: flex; flex-wrap: wrap; gap: 8px; padding: 8px 16px 16px; }
.tile { display: flex; flex-direction: column; width: var(--tile-width); color: inherit; text-decoration: none;
        padding: 4px; border: 2px solid transparent; outline: none; }
.tile img { display: block; width: var(--tile-width); height: var(--tile-height); object-fit: contain; background: #000;
            image-rendering: pixelated; }
.tile.selected, .tile:focus { border-color: #ff5; }
.tile .name { color: #fff; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; margin-top: 4px; }
.tile .facts { font-size: 12px; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.tile.failed .why { display: block; height: calc(var(--tile-height) - 8px); padding: 4px; background: #400; color: #f55;
                    overflow: hidden; font-size: 12px; }
#viewer { position: fixed; inset: 0; background: #000; display: flex; flex-direction: column;
          align-items: center; justify-content: center; }
#viewer[hidden] { display: none; }
#full { image-rendering: pixelated; height: auto; }
#caption { margin: 8px 0 0; color: #aaa; }
)";

}  // namespace sheet
