// SPDX-License-Identifier: MIT
// The program-wide state: the picture on the screen, the browser's list and position,
// and the few shared settings. Every procedure reaches it through `state`; a test
// starts from a fresh one with ResetState().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PictureState {
    int16_t screenMode = 0;
    int16_t minX = 0;
    int16_t maxX = -1;
    int16_t minY = 0;
    int16_t maxY = -1;
    int16_t maxColour = -1;
    int16_t paletteScale = 0;
    int16_t screenWidth = 0;
    int16_t screenHeight = 0;
    int16_t screenColours = 0;
    int16_t monochrome = 0;
    int16_t newPalette = 0;
    int16_t autoScale = 0;
    std::array<int16_t, 256> paletteRed{};
    std::array<int16_t, 256> paletteGreen{};
    std::array<int16_t, 256> paletteBlue{};
};

constexpr int kFileSlots = 256;
constexpr int kEntryNameLength = 13;

struct FileList {
    std::array<std::string, kFileSlots> entryName;  // 13 characters each
    std::array<char, kFileSlots> entryType;         // 'F', 'D' or ' '
    int16_t lastIndex = -1;
    int16_t slotMask = 31;
    int16_t highlightRow = 9;
    int16_t listOffset = 0;

    FileList() {
        entryName.fill(std::string(kEntryNameLength, ' '));
        entryType.fill(' ');
    }
};

struct ProgramState {
    PictureState picture;
    FileList fileList;

    std::string currentPath;
    std::string selectedName;
    std::string pictureName;
    std::string statusText;
    int16_t fileMaskOn = 0;
    // The extensions the file mask lets through, as a listing spells them ("PCX"): the
    // picture types' own, which start-up hands over.
    std::vector<std::string> fileMask;
    int16_t lastError = 0;
    int16_t drawScale = 0;
    // The page the readers show of a file of pages (DCX), from 1; --page sets it.
    int16_t pageWanted = 1;
    std::string titleLine = std::string(80, ' ');  // always exactly 80 characters
    std::array<std::string, 10> flagText;
    std::array<int16_t, 64> EgaToVgaMap{};
    // The palette file the command line named (a DOS name) for pictures that hold no
    // palette of their own; empty: none, they take their mode's.
    std::string paletteFile;
    std::array<std::string, 20> menuText;
    // The type every picture is read as, whatever its name (".PCX": --type); empty: the
    // type its name gives.
    std::string givenType;

    // The browser loop's own variables, kept for the whole browser run.
    std::string selectedType;  // "F", "D", " ", or empty before the first pass
    std::array<std::string, 3> PathHistory;
};

extern ProgramState state;

// Everything as a fresh program finds it, before start-up sets its initial values.
void ResetState();
