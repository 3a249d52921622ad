// The Qt backend's windows: widgets.
#pragma once

class QLineEdit;
class QPushButton;
class QWidget;

using TNativeWindow = QWidget;
using TNativeButton = QPushButton;
using TNativeEdit = QLineEdit;
