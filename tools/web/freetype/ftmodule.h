/* The font modules of the page's font library: the game shows only TrueType faces
 * (engine/fonts), drawn anti-aliased. The other drivers and renderers would only be
 * carried in the page unused, since the library links every module this file names. */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
/* EOF */
