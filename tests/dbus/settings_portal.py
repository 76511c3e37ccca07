'''A desktop Settings portal for tests, holding the appearance settings.

Parameters (JSON with -p):
  color-scheme   the starting org.freedesktop.appearance color-scheme
                 (uint32; left out: the setting is not known)
  read-one       false for an older portal that only has Read (default true)
  read           false for a broken one without Read (default true)

ChangeSetting(s namespace, s key, v value) on the mock interface stores a
setting and sends SettingChanged the way the real portal does.
'''

import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Settings'
SYSTEM_BUS = False

NOT_FOUND = 'org.freedesktop.portal.Error.NotFound'


def _setting(mock, namespace, key):
    value = mock.portal_settings.get((str(namespace), str(key)))
    if value is None:
        raise dbus.exceptions.DBusException('Requested setting not found', name=NOT_FOUND)
    return value


def _read_one(mock, namespace, key):
    return _setting(mock, namespace, key)


def _read(mock, namespace, key):
    # The older method wraps the value in one more variant.
    value = _setting(mock, namespace, key)
    return type(value)(value, variant_level=2)


def load(mock, parameters):
    mock.portal_settings = {}
    if 'color-scheme' in parameters:
        mock.portal_settings[('org.freedesktop.appearance', 'color-scheme')] = dbus.UInt32(
            parameters['color-scheme'])
    mock.AddProperty(MAIN_IFACE, 'version', dbus.UInt32(2 if parameters.get('read-one', True) else 1))
    if parameters.get('read', True):
        mock.AddMethod(MAIN_IFACE, 'Read', 'ss', 'v', _read)
    if parameters.get('read-one', True):
        mock.AddMethod(MAIN_IFACE, 'ReadOne', 'ss', 'v', _read_one)


@dbus.service.method(MOCK_IFACE, in_signature='ssv', out_signature='')
def ChangeSetting(self, namespace, key, value):
    self.portal_settings[(str(namespace), str(key))] = value
    self.EmitSignal(MAIN_IFACE, 'SettingChanged', 'ssv', [namespace, key, value])
