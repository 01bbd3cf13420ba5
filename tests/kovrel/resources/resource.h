// Identifiers of the executable's resources, shared by the resource script and the code.
#ifndef KOVREL_RESOURCES_RESOURCE_H_
#define KOVREL_RESOURCES_RESOURCE_H_

#define IDS_APP_TITLE 103
#define IDI_KOVREL 107
#define IDI_SMALL 108
#define IDC_KOVREL 109
#define IDS_WINDOW_CLASS 109

#define IDM_EXIT 105

// Commands the test runner executes; the window menu offers some of them, so
// the resource script and the runner read the numbers from here.
#define ID_FIRST_TEST_COMMAND 32700
#define ID_GET_SOURCE 32700
#define ID_GET_TEXT 32701
#define ID_HOME 32702
#define ID_PLUGIN_INFO 32703
#define ID_NEW_WINDOW 32704
#define ID_POPUP_WINDOW 32705
#define ID_PRINT 32706
#define ID_REQUEST 32707
#define ID_TRACING_BEGIN 32708
#define ID_TRACING_END 32709
#define ID_ZOOM_IN 32710
#define ID_ZOOM_OUT 32711
#define ID_ZOOM_RESET 32712
#define ID_OSR_FPS 32713
#define ID_OSR_DSF 32714
#define ID_EXPORT_PDF 32715
#define ID_MUTE_AUDIO 32716
#define ID_UNMUTE_AUDIO 32717
#define ID_LAST_TEST_COMMAND 32717

#endif  // KOVREL_RESOURCES_RESOURCE_H_
