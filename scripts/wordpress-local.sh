#!/usr/bin/env bash
# Installs a WordPress site on http://127.0.0.1/wordpress from Debian packages (Apache with
# mod_php, MariaDB), creates the user "korvane" with an application password, and prints the
# three lines the publishing test reads:
#   KORVANE_WP_API=http://127.0.0.1/wordpress/wp-json/wp/v2/posts
#   KORVANE_WP_USER=korvane
#   KORVANE_WP_PASSWORD=<application password>
# Exits 3 when the packages cannot be installed and 4 when the site's REST API does not answer,
# with the reason on standard error. Run as root.
set -euo pipefail
trap 'echo "wordpress-local: step at line $LINENO failed" >&2' ERR

packages=(apache2 libapache2-mod-php php-mysql mariadb-server wordpress curl)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
           --no-install-recommends "${missing[@]}"; } >/dev/null 2>&1; then
    echo "wordpress-local: cannot install ${missing[*]}" >&2
    exit 3
  fi
fi

# The database.
if ! mysqladmin ping >/dev/null 2>&1; then
  service mariadb start >/dev/null 2>&1 || { mysqld_safe >/dev/null 2>&1 & }
  for _ in $(seq 60); do mysqladmin ping >/dev/null 2>&1 && break; sleep 0.5; done
fi
mysql -u root <<'SQL'
CREATE DATABASE IF NOT EXISTS korvane_wp;
CREATE USER IF NOT EXISTS 'korvane'@'localhost' IDENTIFIED BY 'korvane-db';
GRANT ALL PRIVILEGES ON korvane_wp.* TO 'korvane'@'localhost';
SQL

# WordPress for the host name 127.0.0.1; application passwords over plain http need the
# environment type "local".
cat > /etc/wordpress/config-127.0.0.1.php <<'PHP'
<?php
define('DB_NAME', 'korvane_wp');
define('DB_USER', 'korvane');
define('DB_PASSWORD', 'korvane-db');
define('DB_HOST', 'localhost');
define('WP_CONTENT_DIR', '/var/lib/wordpress/wp-content');
define('WP_ENVIRONMENT_TYPE', 'local');
PHP
mkdir -p /var/lib/wordpress/wp-content/uploads
chown -R www-data:www-data /var/lib/wordpress/wp-content/uploads

cat > /etc/apache2/sites-available/korvane-wordpress.conf <<'CONF'
Alias /wordpress/wp-content /var/lib/wordpress/wp-content
Alias /wordpress /usr/share/wordpress
<Directory /usr/share/wordpress>
    Options FollowSymLinks
    AllowOverride None
    Require all granted
    RewriteEngine On
    RewriteBase /wordpress/
    RewriteRule ^index\.php$ - [L]
    RewriteCond %{REQUEST_FILENAME} !-f
    RewriteCond %{REQUEST_FILENAME} !-d
    RewriteRule . /wordpress/index.php [L]
</Directory>
<Directory /var/lib/wordpress/wp-content>
    Options FollowSymLinks
    Require all granted
</Directory>
CONF
a2enmod -q rewrite >/dev/null
a2ensite -q korvane-wordpress >/dev/null
if pgrep -x apache2 >/dev/null; then apache2ctl graceful; else apache2ctl start; fi

# Install the site, set pretty permalinks (the REST routes under /wp-json), make the password.
php <<'PHP' >/dev/null
<?php
$_SERVER['HTTP_HOST'] = '127.0.0.1';
$_SERVER['REQUEST_URI'] = '/wordpress/';
define('WP_INSTALLING', true);
require '/usr/share/wordpress/wp-load.php';
require_once ABSPATH . 'wp-admin/includes/upgrade.php';
if (!is_blog_installed()) {
    wp_install('Korvane test', 'korvane', 'korvane@example.com', true, '', wp_generate_password(24));
}
update_option('siteurl', 'http://127.0.0.1/wordpress');
update_option('home', 'http://127.0.0.1/wordpress');
update_option('permalink_structure', '/%postname%/');
PHP
password=$(php <<'PHP'
<?php
$_SERVER['HTTP_HOST'] = '127.0.0.1';
$_SERVER['REQUEST_URI'] = '/wordpress/';
require '/usr/share/wordpress/wp-load.php';
$user = get_user_by('login', 'korvane');
$made = WP_Application_Passwords::create_new_application_password($user->ID, ['name' => 'korvane-' . time()]);
if (is_wp_error($made)) { fwrite(STDERR, $made->get_error_message() . "\n"); exit(1); }
echo $made[0];
PHP
)
# The site must answer its REST API with that password before anyone is told to use it.
api=http://127.0.0.1/wordpress/wp-json/wp/v2/posts
status=$(curl -s -o /dev/null -w '%{http_code}' -m 30 -u "korvane:$password" "$api?context=edit" || true)
if [ "$status" != 200 ]; then
  echo "wordpress-local: the REST API at $api answered ${status:-nothing}" >&2
  exit 4
fi
echo "KORVANE_WP_API=$api"
echo "KORVANE_WP_USER=korvane"
echo "KORVANE_WP_PASSWORD=$password"
