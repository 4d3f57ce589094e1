// Template names and control numbers of the configuration dialog, shared by
// its resource script and its window code. Controls are numbered after the
// form's names: EditN is 1100+N, CheckBoxN 1200+N, SpinEditN 1300+N with its
// up-down control at 1400+N, LabelN 1500+N, ButtonN 1600+N, MemoN 1700+N.
#pragma once

#define IDD_SWCONFIG 200
// The twelve pages, in tab order.
#define IDD_PAGE_GENERAL 201
#define IDD_PAGE_BASIC 202
#define IDD_PAGE_LOGS 203
#define IDD_PAGE_ADVANCED1 204
#define IDD_PAGE_ADVANCED2 205
#define IDD_PAGE_TAGGING 206
#define IDD_PAGE_CLEANING 207
#define IDD_PAGE_BAYES 208
#define IDD_PAGE_TOKENIZER 209
#define IDD_PAGE_EXCLUDE 210
#define IDD_PAGE_WHITELIST 211
#define IDD_PAGE_PLUGINS 212

#define IDC_PAGES 1000
#define IDC_EDIT(n) (1100 + (n))
#define IDC_CHECKBOX(n) (1200 + (n))
#define IDC_SPINEDIT(n) (1300 + (n))
#define IDC_UPDOWN(n) (1400 + (n))
#define IDC_LABEL(n) (1500 + (n))
#define IDC_BUTTON(n) (1600 + (n))
#define IDC_MEMO(n) (1700 + (n))
#define IDC_TRAIN_ALWAYS 1801
#define IDC_TRAIN_ON_ERRORS 1802
#define IDC_QUEUE_GROUP 1900
#define IDC_LOGO 1950
#define IDC_ABOUT 1960
