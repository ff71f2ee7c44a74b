/* Reference program: the shortest plain GTK 3 implementation of the window, button and
   message that the Linux hellobutton shows. It is the baseline for start-up and memory
   measurements, so it does what a user of the program can see and nothing more: the
   layout is fixed in code, scaled to the screen's resolution, the button is exactly its
   rectangle, and the window carries the same icon sizes from an embedded resource
   bundle. */
#include <gtk/gtk.h>
#include <math.h>
#include <string.h>

/* The layout is drawn at 120 pixels per inch. */
#define DESIGN_PPI 120

/* Buttons in the theme have a minimum size and padding that would make this one larger
   than its rectangle; the same rule as the program's own controls removes them. */
static const char kButtonCss[] =
    "button.exact { min-width: 0; min-height: 0; padding: 0 2px; }";

/* Scales a 120-PPI design value to ppi, rounding to nearest with exact halves going to
   the even neighbour. */
static int scale(int v, int ppi)
{
    int n = v * ppi, q = n / DESIGN_PPI, r = n % DESIGN_PPI;
    if (2 * r > DESIGN_PPI || (2 * r == DESIGN_PPI && (q & 1)))
        ++q;
    return q;
}

/* The message's title is the program's file name without its last extension. */
static void on_clicked(GtkWidget *button, gpointer window)
{
    gchar *title = g_strdup(g_get_prgname());
    char *dot = strrchr(title, '.');
    GtkWidget *dialog;
    (void)button;
    if (dot != NULL && dot != title)
        *dot = '\0';
    dialog = gtk_message_dialog_new(GTK_WINDOW(window), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                    GTK_BUTTONS_NONE, "this is a test named TForm1.Button1Click");
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    g_free(title);
}

/* Every size of the icon becomes the default icon of every window, so that the window
   manager and the task switcher can pick the size they draw. */
static void set_icons(void)
{
    static const char *const sizes[] = {"256", "128", "96", "64", "48", "32", "16"};
    GList *icons = NULL;
    size_t i;
    for (i = 0; i < G_N_ELEMENTS(sizes); ++i) {
        gchar *path = g_strdup_printf("/reference/icons/%s.png", sizes[i]);
        GdkPixbuf *icon = gdk_pixbuf_new_from_resource(path, NULL);
        if (icon != NULL)
            icons = g_list_append(icons, icon);
        g_free(path);
    }
    gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);
}

int main(int argc, char **argv)
{
    GtkWidget *window, *fixed, *button, *label;
    GtkCssProvider *css;
    GtkStyleContext *style;
    double resolution;
    int ppi;

    gtk_init(&argc, &argv);
    resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    ppi = resolution > 0 ? (int)lround(resolution) : 96;
    set_icons();

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Form1");
    gtk_window_set_default_size(GTK_WINDOW(window), scale(320, ppi), scale(240, ppi));
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    button = gtk_button_new_with_label("Button1");
    gtk_fixed_put(GTK_FIXED(fixed), button, scale(110, ppi), scale(93, ppi));
    gtk_widget_set_size_request(button, scale(94, ppi), scale(31, ppi));
    label = gtk_bin_get_child(GTK_BIN(button));
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kButtonCss, -1, NULL);
    style = gtk_widget_get_style_context(button);
    gtk_style_context_add_class(style, "exact");
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    g_signal_connect(button, "clicked", G_CALLBACK(on_clicked), window);

    gtk_window_set_focus(GTK_WINDOW(window), button);
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    gtk_main();
    return 0;
}
