// Identifiers of foldmend's dialog templates and controls.
#pragma once

// Main window MAIN
#define IDC_TASKS_GROUP 7002
#define IDC_PAGE_PLACE 88
#define IDC_PAGES 100
#define IDC_LOG 102
#define IDC_FRAME2 101
#define IDC_USAGE 304

// Task pages (one template each)
#define IDC_FIELD1 101
#define IDC_FIELD2 102
#define IDC_MOVE_NOW 150
#define IDC_REPAIR_NOW 151
#define IDC_CHECK_NOW 152
#define IDC_COMPACT_NOW 153
#define IDC_FIX_NOW 154
#define IDC_PICK_FOLDER1 201
#define IDC_PICK_FOLDER2 202
#define IDC_PICK_DIR1 203
#define IDC_PICK_DIR2 204
#define IDC_PICK_SETTINGS 205

// Page titles (string resources)
#define IDS_PAGE_MOVE 1001
#define IDS_PAGE_CHECK 1002
#define IDS_PAGE_REPAIR 1003
#define IDS_PAGE_COMPACT 1004
#define IDS_PAGE_FIXIDS 1005

// USAGE
#define IDC_USAGE_GROUP 7001
#define IDC_USAGE_WAIT 101

// MOVE progress dialog
#define IDC_MOVE_GROUP 7003
#define IDC_MOVE_FROM 101
#define IDC_MOVE_TO 102
#define IDC_MOVE_FILE 103
#define IDC_MOVE_OVERALL 104
#define IDC_GAUGE_PLACE 87
#define IDC_GAUGE 201

// E_MOVE
#define IDC_EMOVE_GROUP 7004
