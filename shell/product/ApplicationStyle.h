// The program's icon and style sheet, put on the running application.
#pragma once

class QApplication;

void InstallApplicationStyle(QApplication& application);
