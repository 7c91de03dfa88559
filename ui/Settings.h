// What the editor remembers between runs, beside the recent files: the
// window's size and place, the panes' sizes, the tileset, the mini-map's
// view and the autosave interval.
#pragma once

class CMainFrame;
class CQVN2EditDoc;
class QSettings;

// The view options, before the first map is shown.
void RestoreViewSettings(QSettings& settings, CMainFrame& frame, CQVN2EditDoc& document);
// The window and its panes; false when nothing was stored yet.
bool RestoreWindowSettings(QSettings& settings, CMainFrame& frame);
void SaveEditorSettings(QSettings& settings, const CMainFrame& frame,
                        const CQVN2EditDoc& document);
// Minutes between recovery copies (default 2).
double AutosaveMinutes(QSettings& settings);
