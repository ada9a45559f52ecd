# The private MariaDB servers' sign-in rules, shared by scripts/mariadb-test-server and
# scripts/demo-lib.sh: the server's administrator signs in through the server's Unix socket only, as
# the system user running the script (root, or an ordinary user); no account signs in without a
# password, and root has no entry reachable over TCP.

# The administrator's account: the system user running the script, authenticated by the socket.
mariadb_admin_user() {
    id -un
}

# mariadb-install-db's options for a new data folder: root and the running user through the socket.
mariadb_install_auth_opts() {
    echo "--auth-root-authentication-method=socket --auth-root-socket-user=$(mariadb_admin_user)"
}

# The client as the administrator, through the socket given first.
mariadb_admin_sql() {
    local sock=$1
    shift
    mariadb --no-defaults --socket="$sock" -u"$(mariadb_admin_user)" "$@"
}

# Brings a server to these rules, whatever its data folder was made with (a folder made before them
# lets root in without a password, which is how this signs in to it then): the administrator through
# the socket, root's other entries, anonymous accounts and every open account with an empty password
# dropped (the locked system account that owns the server's own views stays).
mariadb_secure() {
    local sock=$1 user client
    user=$(mariadb_admin_user)
    client=(mariadb --no-defaults --socket="$sock" -u"$user")
    if ! "${client[@]}" -e 'SELECT 1' >/dev/null 2>&1; then
        client=(mariadb --no-defaults --socket="$sock" -uroot --password=)
        "${client[@]}" -e 'SELECT 1' >/dev/null 2>&1 || {
            echo "mariadb: cannot sign in as $user through $sock" >&2
            return 1
        }
    fi
    "${client[@]}" <<SQL
CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED VIA unix_socket;
ALTER USER '$user'@'localhost' IDENTIFIED VIA unix_socket;
GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost' WITH GRANT OPTION;
ALTER USER 'root'@'localhost' IDENTIFIED VIA unix_socket;
SQL
    "${client[@]}" -N -e "
SELECT CONCAT('DROP USER ', QUOTE(User), '@', QUOTE(Host), ';') FROM mysql.global_priv
WHERE User = '' OR (User = 'root' AND Host <> 'localhost')
   OR (User <> 'mariadb.sys'
       AND IFNULL(JSON_VALUE(Priv, '$.plugin'), 'mysql_native_password')
           IN ('mysql_native_password', 'mysql_old_password', '')
       AND IFNULL(JSON_VALUE(Priv, '$.authentication_string'), '') = ''
       AND JSON_QUERY(Priv, '$.auth_or') IS NULL
       AND IFNULL(JSON_VALUE(Priv, '$.account_locked'), 'false') NOT IN ('true', '1')
       AND IFNULL(JSON_VALUE(Priv, '$.is_role'), 'false') NOT IN ('true', '1'))" | "${client[@]}"
}

# Fails when the server lets root in over TCP without a password.
mariadb_check_root_tcp() {
    local host=$1 port=$2
    if mariadb --no-defaults --protocol=TCP -h"$host" -P"$port" -uroot --password= -e 'SELECT 1' \
        >/dev/null 2>&1; then
        echo "mariadb: the server on $host:$port lets root in over TCP without a password" >&2
        return 1
    fi
}
