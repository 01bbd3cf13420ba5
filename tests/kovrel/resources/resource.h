// Identifiers of the executable's resources, shared by the resource script and the code.
#ifndef KOVREL_RESOURCES_RESOURCE_H_
#define KOVREL_RESOURCES_RESOURCE_H_

#define IDS_APP_TITLE 103
#define IDI_KOVREL 107
#define IDI_SMALL 108
#define IDC_KOVREL 109
#define IDS_WINDOW_CLASS 109

#define IDM_EXIT 105
#define ID_HOME 32702
#define ID_EXPORT_PDF 32715

#endif  // KOVREL_RESOURCES_RESOURCE_H_
