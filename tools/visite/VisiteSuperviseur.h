#pragma once

// The scripted tour of the headless smoke run: the first two dossiers' dashboards opened, a refresh,
// the period moved back then forward, the first of the cabinet's annexes printed into the preview, the
// about box, each state captured. A dialog that shows during the tour fails it
// (its text on the error output) instead of waiting for a click nobody gives.
void ProgrammerVisite();
